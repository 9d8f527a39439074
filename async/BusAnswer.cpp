#include "BusAnswer.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <utility>

#include "CallError.h"

namespace tarvix {

/// Resumes the waiting coroutine once, at the answer or at the deadline, whichever comes first.
/// It outlives neither: abandoned with its coroutine, it only goes away.
class BusAnswerWaiter : public QObject {
 public:
  BusAnswerWaiter(BusAnswer& answer, std::coroutine_handle<> waiting)
      : answer_(&answer),
        waiting_(waiting),
        watcher_(new QDBusPendingCallWatcher(answer.call_, this)),
        deadline_(new QTimer(this)) {
    connect(watcher_, &QDBusPendingCallWatcher::finished, this, [this] { Resume(false); });
    // A coarse timer may fire up to a twentieth early, and the limit is a promise to the peer.
    deadline_->setTimerType(Qt::PreciseTimer);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] { Resume(true); });
    deadline_->start(answer.timeoutMs_);
  }

  // Never called from one of our own signals: the coroutine has forgotten us before it resumes.
  void Abandon() { delete this; }

 private:
  void Resume(bool timedOut) {
    answer_->timedOut_ = timedOut;
    answer_->waiter_ = nullptr;
    disconnect(watcher_, nullptr, this, nullptr);
    deadline_->stop();
    // We are inside one of their signals, and the coroutine may end the object that awaits.
    deleteLater();
    waiting_.resume();
  }

  BusAnswer* answer_;
  std::coroutine_handle<> waiting_;
  QDBusPendingCallWatcher* watcher_;
  QTimer* deadline_;
};

BusAnswer::BusAnswer(const QDBusPendingCall& call, int timeoutMs, std::string late)
    : call_(call), timeoutMs_(timeoutMs), late_(std::move(late)) {}

BusAnswer::BusAnswer(BusAnswer&& other) noexcept
    : call_(other.call_),
      timeoutMs_(other.timeoutMs_),
      late_(std::move(other.late_)),
      timedOut_(other.timedOut_) {}

BusAnswer::~BusAnswer() {
  if (waiter_) {
    waiter_->Abandon();
  }
}

bool BusAnswer::await_ready() const {
  return call_.isFinished();
}

void BusAnswer::await_suspend(std::coroutine_handle<> waiting) {
  waiter_ = new BusAnswerWaiter(*this, waiting);
}

void BusAnswer::await_resume() const {
  if (timedOut_) {
    throw CallError(QDBusError::errorString(QDBusError::NoReply).toStdString(), late_);
  }
  if (!call_.isError()) {
    return;
  }
  const QDBusError error = call_.error();
  if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
    throw CallError(error.name().toStdString(), late_);
  }
  throw CallError(error.name().toStdString(), error.message().toStdString());
}

}  // namespace tarvix
