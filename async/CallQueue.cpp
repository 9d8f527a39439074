/*
 * Serves the queued calls one at a time: a push starts ServeNext when nothing is being served, and
 * Answer replies and then posts the next ServeNext to the event loop. serving_ stays true until
 * that posted run, so a push in between only joins the line.
 */
#include "CallQueue.h"

#include <QDBusError>
#include <QMetaObject>
#include <utility>

#include "CallError.h"

namespace tarvix {

CallQueue::CallQueue(const QDBusConnection& connection, QString goneMessage)
    : connection_(connection), goneMessage_(std::move(goneMessage)) {}

CallQueue::~CallQueue() {
  // Answer blanks currentCall_ once it has replied, so a queue destroyed before the next ServeNext
  // does not reply twice.
  if (serving_ && currentCall_.type() == QDBusMessage::MethodCallMessage) {
    connection_.send(currentCall_.createErrorReply(QDBusError::UnknownObject, goneMessage_));
  }
  for (const Call& call : waiting_) {
    connection_.send(call.message.createErrorReply(QDBusError::UnknownObject, goneMessage_));
  }
}

void CallQueue::Push(const QDBusMessage& call, Async<> steps) {
  waiting_.push_back({call, std::move(steps), {}});
  if (!serving_) {
    ServeNext();
  }
}

void CallQueue::PushClose(const QDBusMessage& call, std::function<void()> closed) {
  waiting_.push_back({call, std::nullopt, std::move(closed)});
  if (!serving_) {
    ServeNext();
  }
}

void CallQueue::ServeNext() {
  current_.reset();
  serving_ = false;
  // Calls that come after the close stay in waiting_ until the destructor answers them.
  if (closed_ || waiting_.empty()) {
    return;
  }
  Call next = std::move(waiting_.front());
  waiting_.pop_front();
  if (!next.steps) {
    connection_.send(next.message.createReply());
    // Set before the callback runs, since that may destroy the queue; no member is touched
    // afterwards.
    closed_ = true;
    if (next.closed) {
      next.closed();
    }
    return;
  }
  // The state is set before Start, as steps that never wait reach Answer before Start returns.
  serving_ = true;
  currentCall_ = next.message;
  current_ = std::move(next.steps);
  current_->Start([this](std::exception_ptr failure) { Answer(failure); });
}

void CallQueue::Answer(std::exception_ptr failure) {
  QDBusMessage reply = currentCall_.createReply();
  if (failure) {
    // CallError is itself a std::exception, so its handler has to come first to keep its name.
    try {
      std::rethrow_exception(failure);
    } catch (const CallError& error) {
      reply = currentCall_.createErrorReply(QString::fromStdString(error.Name()),
                                            QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
      reply = currentCall_.createErrorReply(QDBusError::Failed, QString::fromUtf8(error.what()));
    }
  }
  connection_.send(reply);
  currentCall_ = QDBusMessage();
  // We are inside the last step of the call that just ended; the next one starts afresh.
  QMetaObject::invokeMethod(this, &CallQueue::ServeNext, Qt::QueuedConnection);
}

}  // namespace tarvix
