#pragma once

#include <optional>
#include <string>

namespace tarvix {

/// Where the profile functions look for a bare file name: $WINDIR when it is an absolute path,
/// otherwise $XDG_CONFIG_HOME/tarvix when that is one, otherwise ~/.config/tarvix. With `create`, a
/// missing configuration folder is made; nothing when no folder can be found or made.
std::optional<std::string> WindowsDirectory(bool create);

/// The path of a profile file: a bare name lies in the Windows directory, a name with a '/' is
/// taken as the path it is.
std::optional<std::string> ProfilePath(const char* fileName, bool create);

}  // namespace tarvix
