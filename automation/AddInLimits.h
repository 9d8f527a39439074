#pragma once

#include <cstddef>

namespace tarvix {

/// The add-in's waits and limits. Tests and benchmarks may change them through the environment,
/// which is read only where a variable is set to a positive number.
class AddInLimits {
 public:
  /// How long the add-in waits for each answer of a host (TARVIX_HOST_CALL_TIMEOUT_MS).
  static int HostCallTimeoutMs();

  /// How long a server that was started waits for its first CreateInstance
  /// (TARVIX_FIRST_CLIENT_WAIT_MS).
  static int FirstClientWaitMs();

  /// How many live objects one client may hold (TARVIX_OBJECTS_PER_CLIENT, for benchmarks only).
  static std::size_t ObjectsPerClient();
};

}  // namespace tarvix
