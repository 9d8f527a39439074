#pragma once

#include <memory>

class QEventLoopLocker;

namespace tarvix {

/// One reason, besides an open window, for the process to keep running.
///
/// The process ends when its last window has closed and no hold exists any more, whichever
/// happens last. Needs the application object; create and destroy holds on its thread.
class ProcessHold {
 public:
  ProcessHold();
  ~ProcessHold();
  ProcessHold(const ProcessHold&) = delete;
  ProcessHold& operator=(const ProcessHold&) = delete;

  /// How many holds exist right now.
  static int Count();

 private:
  std::unique_ptr<QEventLoopLocker> locker_;
};

}  // namespace tarvix
