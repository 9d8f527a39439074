#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>

namespace tarvix {
namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;
constexpr int kTemporaryNameTries = 100;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  bool CloseNow() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// A FIFO or device must not block or be consumed, so only regular files are read.
std::optional<std::string> ReadAt(int folder, const char* name) {
  FileDescriptor file(openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!file.Valid() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  // Read straight into the string, sized as the file is now; it may still grow while we read.
  std::string content(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      content.resize(2 * content.size());
    }
    const ssize_t got = read(file.Get(), content.data() + filled, content.size() - filled);
    if (got == 0) {
      content.resize(filled);
      return content;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
}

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

// The path that the last component's links lead to, so that the linked file is replaced and the
// link itself stays. Links in the folders are left to the kernel. A dangling link gives its
// target, which is then created.
std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      return errno == ENOENT ? std::optional(path) : std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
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

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = detail::ReplaceCalls().write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Unique enough with the process, a counter and the clock; O_EXCL catches the rest.
std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return "." + name + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + "." +
         std::to_string(ticks);
}

// The owner goes first, because changing it clears the set-id bits that the mode then sets.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat mine {};
  return fstat(fd, &mine) == 0 &&
         ((mine.st_uid == old.st_uid && mine.st_gid == old.st_gid) ||
          fchown(fd, old.st_uid, old.st_gid) == 0) &&
         fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes `content` to a new file in `folder`, with the mode and owner of `old` when there is one
// (a new file gets 0666 less the umask, as any new file would), and syncs it.
std::optional<std::string> WriteTemporary(int folder, const std::string& name,
                                          const struct stat* old, std::string_view content) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string temporary = TemporaryName(name);
    FileDescriptor file(
        openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
      if (errno == EEXIST) {
        continue;
      }
      return std::nullopt;
    }
    bool written = WriteAll(file.Get(), content) &&
                   (old == nullptr || TakeOwnerAndMode(file.Get(), *old)) &&
                   detail::ReplaceCalls().fsync(file.Get()) == 0;
    written = file.CloseNow() && written;
    if (!written) {
      unlinkat(folder, temporary.c_str(), 0);
      return std::nullopt;
    }
    return temporary;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

FileCalls& ReplaceCalls() {
  static FileCalls calls{&::write, &::fsync, &::renameat};
  return calls;
}

}  // namespace detail

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadAt(AT_FDCWD, path.c_str());
}

bool ReplaceFileAtomically(const std::string& path, const FileEdit& edit) {
  const auto target = FollowLinks(path);
  if (!target) {
    return false;
  }
  const std::string name = NameOf(*target);
  if (name.empty()) {
    return false;
  }
  // Locking the folder rather than the file works for a file that does not exist yet and leaves
  // no lock file behind; the file itself would not do, because each rename makes a new one.
  FileDescriptor folder(open(FolderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) {
    return false;
  }
  while (flock(folder.Get(), LOCK_EX) != 0) {
    if (errno == EINTR) {
      continue;
    }
    // NFS emulates flock with byte-range locks, which a folder opened for reading cannot take.
    // Going on unlocked there still replaces the file atomically; only an update of a writer
    // running at the same moment could be lost.
    if (errno != EBADF && errno != ENOLCK) {
      return false;
    }
    break;
  }
  struct stat old {};
  const bool exists = fstatat(folder.Get(), name.c_str(), &old, 0) == 0;
  if (!exists && errno != ENOENT) {
    return false;
  }
  std::optional<std::string> content;
  if (exists) {
    // A file that is there but cannot be read must not be replaced by what we would make of it.
    content = ReadAt(folder.Get(), name.c_str());
    if (!content) {
      return false;
    }
  }
  const std::string replacement = content ? edit(std::string_view(*content)) : edit(std::nullopt);
  if (content && replacement == *content) {
    return true;
  }
  const auto temporary = WriteTemporary(folder.Get(), name, exists ? &old : nullptr, replacement);
  if (!temporary) {
    return false;
  }
  if (detail::ReplaceCalls().renameat(folder.Get(), temporary->c_str(), folder.Get(),
                                      name.c_str()) != 0) {
    unlinkat(folder.Get(), temporary->c_str(), 0);
    return false;
  }
  // The rename is done and visible; a failing sync of the folder cannot undo it, so it only
  // makes the new name durable where it can.
  fsync(folder.Get());
  return true;
}

}  // namespace tarvix
