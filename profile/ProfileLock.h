#pragma once

#include <memory>
#include <string>

namespace tarvix {

class FolderLock;

/// While it lives, no other writer changes the profile file `fileName` (found as the profile
/// functions find it), and this thread's own writes to it go through: a value read under it can
/// be decided on and written back without losing what another program wrote in between. When the
/// lock cannot be taken, the profile functions work as they do without it.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& fileName);
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();

 private:
  std::unique_ptr<FolderLock> lock_;
};

}  // namespace tarvix
