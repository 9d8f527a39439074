#pragma once

#include <coroutine>
#include <utility>

namespace tarvix {

/// What a step waits for in a test, in place of another process: `co_await gate` waits until the
/// test opens it, and goes straight on once it is open.
class Gate {
 public:
  Gate() = default;
  // Awaited in place, never copied: GCC 12 would await a copy of a gate that a lambda captures or
  // a call returns by reference, and the test could never open it.
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  bool await_ready() const noexcept { return open_; }
  void await_suspend(std::coroutine_handle<> waiting) noexcept { waiting_ = waiting; }
  void await_resume() const noexcept {}

  /// Resumes the step that waits, if one does, before it returns.
  void Open() {
    open_ = true;
    if (waiting_) {
      std::exchange(waiting_, {}).resume();
    }
  }

  bool IsAwaited() const { return static_cast<bool>(waiting_); }

 private:
  bool open_ = false;
  std::coroutine_handle<> waiting_;
};

}  // namespace tarvix
