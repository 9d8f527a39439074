#pragma once

#include <optional>
#include <string>

namespace tarvix {

/// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

/// The last component of `path`.
std::string NameOf(const std::string& path);

/// The path that the links of `path`'s last component lead to, so that the linked file is
/// replaced and the link itself stays; a path that is no link is its own. Links in the folders
/// are left to the kernel. A dangling link gives its target, which is then created. Nothing for a
/// loop, an unreadable link, or a link the kernel's rule for shared folders would not follow.
std::optional<std::string> FollowLinks(std::string path);

}  // namespace tarvix
