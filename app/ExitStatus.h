#pragma once

// tarvix-statement's exit statuses, as its manual page and --help list them.

inline constexpr int kEmptyMessageStatus = 1;
inline constexpr int kBadInputStatus = 2;
inline constexpr int kReadFailureStatus = 3;
inline constexpr int kWriteFailureStatus = 4;
/// A call could not be read or written, or the text holds none.
inline constexpr int kRefusedCallStatus = 5;
