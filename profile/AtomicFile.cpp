#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "FilePath.h"
#include "FolderLock.h"

namespace tarvix {
namespace {

constexpr int kTemporaryNameTries = 100;

// The file as it was found: open for reading, its status and its content.
struct OldFile {
  FileDescriptor fd;
  struct stat status {};
  std::string content;
};

// A FIFO or device must not block or be consumed, so only regular files are opened.
FileDescriptor OpenRegular(int folder, const char* name, int flags, struct stat& status) {
  FileDescriptor file(openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Valid() && (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))) {
    errno = EINVAL;
    return FileDescriptor();
  }
  return file;
}

// Reads straight into the string, sized as the file is now; it may still grow while we read.
std::optional<std::string> ReadAll(int fd, const struct stat& status) {
  std::string content(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      content.resize(2 * content.size());
    }
    const ssize_t got =
        detail::ReplaceCalls().read(fd, content.data() + filled, content.size() - filled);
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

const detail::FileCalls kSystemCalls{&::read, &::write, &::fsync, &::renameat};

bool WriteAll(int fd, std::string_view data, const detail::FileCalls& calls) {
  while (!data.empty()) {
    const ssize_t put = calls.write(fd, data.data(), data.size());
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
std::string TemporaryName(const std::string& name, const char* kind) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return "." + name + kind + std::to_string(getpid()) + "." + std::to_string(counter++) + "." +
         std::to_string(ticks);
}

// The owner goes first, because changing it clears the set-id bits and file capabilities; the
// mode goes last, so that it ends as the old one whatever the attributes did to it.
bool TakeProtections(int fd, const OldFile& old) {
  struct stat mine {};
  return fstat(fd, &mine) == 0 &&
         ((mine.st_uid == old.status.st_uid && mine.st_gid == old.status.st_gid) ||
          fchown(fd, old.status.st_uid, old.status.st_gid) == 0) &&
         CopyExtendedAttributes(old.fd.Get(), fd) && fchmod(fd, old.status.st_mode & 07777) == 0;
}

// Writes `content` to a new file in `folder`, with the owner, extended attributes and mode of
// `old` when there is one (a new file gets 0666 less the umask, as any new file would), and
// syncs it.
std::optional<std::string> WriteTemporary(int folder, const std::string& name, const char* kind,
                                          const OldFile* old, std::string_view content) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string temporary = TemporaryName(name, kind);
    FileDescriptor file(
        openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
      if (errno == EEXIST) {
        continue;
      }
      return std::nullopt;
    }
    bool written = WriteAll(file.Get(), content, detail::ReplaceCalls()) &&
                   (old == nullptr || TakeProtections(file.Get(), *old)) &&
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

bool SameFile(int fd, const struct stat& status) {
  struct stat now {};
  return fstat(fd, &now) == 0 && now.st_dev == status.st_dev && now.st_ino == status.st_ino;
}

// Puts `content` in the file from its start and cuts it there, then syncs it.
bool Overwrite(int fd, std::string_view content, const detail::FileCalls& calls) {
  return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, content, calls) &&
         ftruncate(fd, static_cast<off_t>(content.size())) == 0 && calls.fsync(fd) == 0;
}

// A file with more names than one is rewritten in place, as careful editors do, because a new file
// renamed over one name would part it from the others. A synced copy of the old text lies beside it
// until the new text is synced, so that a crash at any moment leaves a whole copy.
bool RewriteInPlace(int folder, const std::string& name, const OldFile& old,
                    std::string_view content) {
  const auto backup = WriteTemporary(folder, name, ".backup.", &old, old.content);
  if (!backup) {
    return false;
  }
  if (detail::ReplaceCalls().fsync(folder) != 0) {
    unlinkat(folder, backup->c_str(), 0);
    return false;
  }
  struct stat status {};
  const FileDescriptor file = OpenRegular(folder, name.c_str(), O_WRONLY | O_NOFOLLOW, status);
  const bool opened = file.Valid() && SameFile(file.Get(), old.status);
  if (opened && Overwrite(file.Get(), content, detail::ReplaceCalls())) {
    unlinkat(folder, backup->c_str(), 0);
    fsync(folder);
    return true;
  }
  // The old text goes back with the system's own calls, which only a real failure stops; until
  // it is on disk again, the copy stays.
  const bool restored = !opened || Overwrite(file.Get(), old.content, kSystemCalls);
  if (restored) {
    unlinkat(folder, backup->c_str(), 0);
    fsync(folder);
  }
  return false;
}

}  // namespace

namespace detail {

FileCalls& ReplaceCalls() {
  static FileCalls calls = kSystemCalls;
  return calls;
}

}  // namespace detail

std::optional<std::string> ReadWholeFile(const std::string& path) {
  struct stat status {};
  const FileDescriptor file = OpenRegular(AT_FDCWD, path.c_str(), O_RDONLY, status);
  return file.Valid() ? ReadAll(file.Get(), status) : std::nullopt;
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
  std::optional<OldFile> old;
  {
    struct stat status {};
    FileDescriptor file = OpenRegular(folder, name.c_str(), O_RDONLY | O_NOFOLLOW, status);
    if (!file.Valid() && errno != ENOENT) {
      // A file that is there but cannot be read must not be replaced by what we would make of it.
      return false;
    }
    if (file.Valid()) {
      // Windows refuses to write a read-only file, and so do we, whoever we are.
      if ((status.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
      }
      auto content = ReadAll(file.Get(), status);
      if (!content) {
        return false;
      }
      old = OldFile{std::move(file), status, std::move(*content)};
    }
  }
  const std::optional<std::string> edited =
      old ? edit(std::string_view(old->content)) : edit(std::nullopt);
  if (!edited || (old && *edited == old->content)) {
    return true;
  }
  const std::string& replacement = *edited;
  if (old && old->status.st_nlink > 1) {
    return RewriteInPlace(folder, name, *old, replacement);
  }
  const auto temporary = WriteTemporary(folder, name, ".", old ? &*old : nullptr, replacement);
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
