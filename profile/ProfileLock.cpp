#include "ProfileLock.h"

#include "FilePath.h"
#include "FolderLock.h"
#include "WindowsDirectory.h"

namespace tarvix {

// The folder that a write would lock, made if a write would make it.
ProfileLock::ProfileLock(const std::string& fileName) {
  if (const auto path = ProfilePath(fileName.c_str(), true)) {
    if (const auto target = FollowLinks(*path)) {
      lock_ = std::make_unique<FolderLock>(FolderOf(*target));
    }
  }
}

ProfileLock::~ProfileLock() = default;

}  // namespace tarvix
