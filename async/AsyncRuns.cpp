#include "AsyncRuns.h"

#include <QtGlobal>
#include <exception>

namespace tarvix {

void AsyncRuns::Start(Async<> steps) {
  const auto run = running_.insert(running_.end(), std::move(steps));
  // At their end the steps are let go from inside their own last step, which Async allows.
  run->Start([this, run](std::exception_ptr failure) {
    running_.erase(run);
    if (failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& error) {
        qWarning("tarvix: a call's steps failed: %s", error.what());
      }
    }
  });
}

}  // namespace tarvix
