#include "AddInLimits.h"

#include <QtGlobal>

namespace tarvix {

namespace {

constexpr int kHostCallTimeoutMs = 5000;
constexpr int kFirstClientWaitMs = 10000;
// Far more than any development environment opens, and few enough that a client that leaves
// with all of them costs the server no noticeable time.
constexpr int kObjectsPerClient = 1024;

int SetOr(const char* variable, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(variable, &ok);
  return ok && value > 0 ? value : fallback;
}

}  // namespace

int AddInLimits::HostCallTimeoutMs() {
  static const int value = SetOr("TARVIX_HOST_CALL_TIMEOUT_MS", kHostCallTimeoutMs);
  return value;
}

int AddInLimits::FirstClientWaitMs() {
  return SetOr("TARVIX_FIRST_CLIENT_WAIT_MS", kFirstClientWaitMs);
}

std::size_t AddInLimits::ObjectsPerClient() {
  static const int value = SetOr("TARVIX_OBJECTS_PER_CLIENT", kObjectsPerClient);
  return static_cast<std::size_t>(value);
}

}  // namespace tarvix
