#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProfileFolder.h"

namespace tarvix {

/// Writes one entry into the folder's VB.INI, as the tests of a file's replacement do.
inline bool WriteEntry() {
  return WritePrivateProfileStringA("S", "K", "v", "VB.INI");
}

/// How many bytes FillingWrite lets through; each test sets it before it swaps the call in.
inline std::size_t writeBudget = SIZE_MAX;

/// Lets `writeBudget` bytes through and then fails, as a disk does when it fills up.
inline ssize_t FillingWrite(int fd, const void* data, std::size_t size) {
  if (writeBudget == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t put = std::min(size, writeBudget);
  writeBudget -= put;
  return ::write(fd, data, put);
}

/// A profile folder whose tests may swap the calls that replace a file; the real ones come back
/// after each test.
class ReplaceFixture : public ProfileFolder {
 protected:
  void TearDown() override {
    detail::ReplaceCalls() = saved_;
    ProfileFolder::TearDown();
  }

  struct stat StatusOf(const std::string& name = "VB.INI") const {
    struct stat status {};
    lstat(Path(name).c_str(), &status);
    return status;
  }

  detail::FileCalls saved_ = detail::ReplaceCalls();
};

}  // namespace tarvix
