#pragma once

namespace tarvix {

/// The D-Bus error name of a call that used an empty object reference.
inline constexpr char kObjectNotSetError[] = "TarvixTool.Error.ObjectNotSet";

/// The D-Bus error name of a CreateInstance past the limit of live objects per client.
inline constexpr char kTooManyObjectsError[] = "TarvixTool.Error.TooManyObjects";

}  // namespace tarvix
