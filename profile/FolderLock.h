#pragma once

#include <sys/types.h>

#include <string>

#include "FileDescriptor.h"

namespace tarvix {

/// An exclusive lock on a folder, under which the files in it are replaced by one writer at a
/// time. Locking the folder rather than the file works for a file that does not exist yet and
/// leaves no lock file behind; the file itself would not do, because each rename makes a new one.
///
/// A thread that already holds the lock of a folder takes nothing more for it, so that a caller's
/// lock covers the writes that it makes while holding it (see ProfileLock.h).
class FolderLock {
 public:
  /// Opens the folder at `path` and waits for its lock.
  explicit FolderLock(const std::string& path);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  /// Whether the folder is open and the files in it may be replaced: locked by this object or by
  /// an earlier one of this thread, or on a file system that cannot lock folders.
  bool Held() const { return held_; }

  /// The open folder, for opening the files in it.
  int Folder() const { return folder_.Get(); }

 private:
  FileDescriptor folder_;
  bool held_ = false;
  bool first_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace tarvix
