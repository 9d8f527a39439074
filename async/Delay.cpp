#include "Delay.h"

#include <QObject>
#include <QTimer>
#include <utility>

namespace tarvix {

namespace {

thread_local int waitingDelays = 0;

}  // namespace

/// Resumes the waiting coroutine once, when its time has passed. It outlives neither: abandoned
/// with its coroutine, it only goes away.
class DelayWaiter : public QObject {
 public:
  DelayWaiter(Delay& delay, std::coroutine_handle<> waiting) : delay_(&delay), waiting_(waiting) {
    ++waitingDelays;
    QTimer::singleShot(delay.ms_, this, &DelayWaiter::Resume);
  }
  ~DelayWaiter() override {
    if (waiting_) {
      --waitingDelays;
    }
  }

  // Never called from the timer's call: the coroutine has forgotten us before it resumes.
  void Abandon() { delete this; }

 private:
  void Resume() {
    delay_->waiter_ = nullptr;
    --waitingDelays;
    // We are inside the timer's call, and the coroutine may end the object that awaits.
    deleteLater();
    std::exchange(waiting_, {}).resume();
  }

  Delay* delay_;
  std::coroutine_handle<> waiting_;
};

Delay::Delay(int ms) : ms_(ms) {}

Delay::Delay(Delay&& other) noexcept : ms_(other.ms_) {}

Delay::~Delay() {
  if (waiter_) {
    waiter_->Abandon();
  }
}

void Delay::await_suspend(std::coroutine_handle<> waiting) {
  waiter_ = new DelayWaiter(*this, waiting);
}

int Delay::Waiting() {
  return waitingDelays;
}

}  // namespace tarvix
