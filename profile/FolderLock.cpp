#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tarvix {
namespace {

struct HeldFolder {
  dev_t device;
  ino_t inode;
  // A child forked while the lock is held inherits this list, but not the lock.
  pid_t process;
};

// Per thread, because another thread's lock of the same folder must still be waited for.
thread_local std::vector<HeldFolder> heldFolders;

bool HeldByThisThread(dev_t device, ino_t inode) {
  const pid_t process = getpid();
  return std::any_of(heldFolders.begin(), heldFolders.end(), [&](const HeldFolder& held) {
    return held.device == device && held.inode == inode && held.process == process;
  });
}

}  // namespace

FolderLock::FolderLock(const std::string& path)
    : folder_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  struct stat status {};
  if (!folder_.Valid() || fstat(folder_.Get(), &status) != 0) {
    return;
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  if (HeldByThisThread(device_, inode_)) {
    held_ = true;
    return;
  }
  while (flock(folder_.Get(), LOCK_EX) != 0) {
    if (errno == EINTR) {
      continue;
    }
    // NFS emulates flock with byte-range locks, which a folder opened for reading cannot take.
    // Going on unlocked there still replaces the file atomically; only an update of a writer
    // running at the same moment could be lost.
    if (errno != EBADF && errno != ENOLCK) {
      return;
    }
    break;
  }
  held_ = first_ = true;
  heldFolders.push_back({device_, inode_, getpid()});
}

FolderLock::~FolderLock() {
  if (!first_) {
    return;
  }
  const pid_t process = getpid();
  const auto entry =
      std::find_if(heldFolders.rbegin(), heldFolders.rend(), [&](const HeldFolder& held) {
        return held.device == device_ && held.inode == inode_ && held.process == process;
      });
  if (entry != heldFolders.rend()) {
    heldFolders.erase(std::next(entry).base());
  }
}

}  // namespace tarvix
