#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

namespace tarvix::bench {

/// Waits as a host's menu does between clicks: asleep in the event loop, woken by what comes, and
/// not spinning, which would spare the host the wake-up that every real answer costs it. Needs
/// something to wake it now and then, so that the deadline is still seen; false once `ms` have
/// passed without `done()`.
inline bool Within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace tarvix::bench
