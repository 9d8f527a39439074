#include "ProcessHold.h"

#include <QCoreApplication>
#include <QEventLoopLocker>

namespace tarvix {
namespace {

int holdCount = 0;

}  // namespace

// Qt's quit lock already joins "no window open" and "nothing locked" into one decision, both
// when the last window closes and when the last locker goes away.
ProcessHold::ProcessHold() : locker_(std::make_unique<QEventLoopLocker>()) {
  ++holdCount;
}

ProcessHold::~ProcessHold() {
  --holdCount;
}

int ProcessHold::Count() {
  return holdCount;
}

}  // namespace tarvix
