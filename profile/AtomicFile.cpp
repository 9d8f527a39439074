#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "FileDescriptor.h"
#include "FilePath.h"
#include "FolderLock.h"

namespace tarvix {
namespace {

constexpr int kTemporaryNameTries = 100;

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
    const ssize_t got =
        detail::ReplaceCalls().read(file.Get(), content.data() + filled, content.size() - filled);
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
  static FileCalls calls{&::read, &::write, &::fsync, &::renameat};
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
  const FolderLock lock(FolderOf(*target));
  if (!lock.Held()) {
    return false;
  }
  const int folder = lock.Folder();
  struct stat old {};
  const bool exists = fstatat(folder, name.c_str(), &old, 0) == 0;
  if (!exists && errno != ENOENT) {
    return false;
  }
  std::optional<std::string> content;
  if (exists) {
    // A file that is there but cannot be read must not be replaced by what we would make of it.
    content = ReadAt(folder, name.c_str());
    if (!content) {
      return false;
    }
  }
  const std::string replacement = content ? edit(std::string_view(*content)) : edit(std::nullopt);
  if (content && replacement == *content) {
    return true;
  }
  const auto temporary = WriteTemporary(folder, name, exists ? &old : nullptr, replacement);
  if (!temporary) {
    return false;
  }
  if (detail::ReplaceCalls().renameat(folder, temporary->c_str(), folder, name.c_str()) != 0) {
    unlinkat(folder, temporary->c_str(), 0);
    return false;
  }
  // The rename is done and visible; a failing sync of the folder cannot undo it, so it only
  // makes the new name durable where it can.
  fsync(folder);
  return true;
}

}  // namespace tarvix
