#pragma once

#include <optional>
#include <string>

/// All that the descriptor `fd` gives until its end, or nothing when it cannot be read, with the
/// system's reason in `failure`.
///
/// Read by hand rather than through a stream, which takes a closed or unreadable input for an
/// empty one and would go on as if it were.
std::optional<std::string> ReadToTheEnd(int fd, std::string& failure);

/// All of standard input without its one final line end, or nothing when it cannot be read,
/// with the system's reason in `failure`.
std::optional<std::string> ReadStandardInput(std::string& failure);
