#pragma once

#include <unistd.h>

#include <utility>

namespace tarvix {

/// An open file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  /// Closes it now, for callers that must know whether closing succeeded.
  bool CloseNow() { return close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace tarvix
