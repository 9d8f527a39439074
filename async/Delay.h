#pragma once

#include <QPointer>
#include <coroutine>

namespace tarvix {

class DelayWaiter;

/// `co_await Delay(ms)` resumes the coroutine once `ms` milliseconds have passed, while the thread
/// goes on serving others; a delay of 0 or less goes straight on. Abandoned with its coroutine, it
/// only goes away.
class Delay {
 public:
  explicit Delay(int ms);
  ~Delay();
  /// The compiler may move the awaited value into the coroutine, always before it waits.
  Delay(Delay&& other) noexcept;
  Delay& operator=(Delay&&) = delete;

  bool await_ready() const { return ms_ <= 0; }
  void await_suspend(std::coroutine_handle<> waiting);
  void await_resume() const {}

  /// How many delays of this thread still wait, so that a test can let them run out.
  static int Waiting();

 private:
  friend class DelayWaiter;

  int ms_;
  QPointer<DelayWaiter> waiter_;
};

}  // namespace tarvix
