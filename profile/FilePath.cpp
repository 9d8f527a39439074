#include "FilePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tarvix {
namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

// In a folder that everyone may write and only owners may delete from, such as /tmp, anyone can
// plant a link to a file of a victim's choosing. Resolving the link by hand escapes the kernel's
// own rule (fs.protected_symlinks), so it is applied here: the link must be the follower's own
// or the folder owner's.
bool MayFollow(const std::string& link, const struct stat& status) {
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) {
    return false;
  }
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || status.st_uid == geteuid() || status.st_uid == folder.st_uid;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      return errno == ENOENT ? std::optional(path) : std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
    }
    if (!MayFollow(path, status)) {
      return std::nullopt;
    }
    std::array<char, 4096> target;
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
      return std::nullopt;
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return std::nullopt;
}

}  // namespace tarvix
