#pragma once

#include <QDBusPendingCall>
#include <QPointer>
#include <coroutine>

namespace tarvix {

class HostAnswerWaiter;

/// `co_await HostAnswer(call, ms)` waits for the host's answer to `call` while the thread goes on
/// serving others, at most `ms` milliseconds by a precise timer. A failure or a late answer
/// throws AutomationError, with the host's own error where it sent one.
class HostAnswer {
 public:
  HostAnswer(const QDBusPendingCall& call, int timeoutMs);
  ~HostAnswer();
  /// The compiler may move the awaited value into the coroutine, always before it waits.
  HostAnswer(HostAnswer&& other) noexcept;
  HostAnswer& operator=(HostAnswer&&) = delete;

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> waiting);
  /// Requires the answer to be in or the wait to be over.
  void await_resume() const;

 private:
  friend class HostAnswerWaiter;

  QDBusPendingCall call_;
  int timeoutMs_;
  bool timedOut_ = false;
  QPointer<HostAnswerWaiter> waiter_;
};

}  // namespace tarvix
