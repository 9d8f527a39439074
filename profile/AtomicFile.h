#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix {

/// The whole content of the regular file at `path`; nothing when it is missing, unreadable or
/// not a regular file.
std::optional<std::string> ReadWholeFile(const std::string& path);

/// Turns the old content of the file at `path` (nothing when it is missing) into its new content;
/// nothing leaves the file as it is, there or missing.
using FileEdit = std::function<std::optional<std::string>(std::optional<std::string_view> old)>;

/// Replaces the file at `path`, or the file a symbolic link there names (see FollowLinks in
/// FilePath.h), with `edit` of its content. Writers are serialised by a lock on the file's folder
/// (see FolderLock.h), and the content is read under that lock. The new content goes to a
/// temporary file beside the old one with the old file's owner, extended attributes and mode, is
/// synced and renamed over it, so the file is either the old or the new one at every moment. A
/// file with more than one link is rewritten in place instead, after a synced copy of its old
/// content beside it that goes once the new content is synced. A file whose mode grants no write
/// permission is refused, whoever the caller is (errno is then EACCES). False, with nothing
/// changed, when any step fails.
bool ReplaceFileAtomically(const std::string& path, const FileEdit& edit);

namespace detail {

/// The calls that read a file and put the new content on disk; tests replace them to fail as a
/// full disk or a failing device does, or to act in the middle of a read.
struct FileCalls {
  ssize_t (*read)(int fd, void* data, std::size_t size);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
};

/// The calls in use; the system's own unless a test changed them.
FileCalls& ReplaceCalls();

}  // namespace detail
}  // namespace tarvix
