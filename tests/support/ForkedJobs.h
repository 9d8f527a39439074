#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

namespace tarvix {

/// Jobs run in forked copies of the test process, for what one process cannot show: another
/// user's rights, rivals for a lock, many starts at once.
class ForkedJobs {
 public:
  static constexpr uid_t kNobody = 65534;

  /// Runs `job` in a child process and gives its result; nothing when the child could not do
  /// what `prepare` asks of it.
  static std::optional<bool> InChild(const std::function<bool()>& prepare,
                                     const std::function<bool()>& job);
  /// Runs `job(i)` in `count` child processes that all start at the same moment; how many of
  /// them succeeded.
  static int RunAtOnce(int count, const std::function<bool(int)>& job);

  /// Drops root for the nobody user; true for a process that is not root.
  static bool BecomeNobody();
  /// Whether process `pid` waits for a folder lock: the kernel lists a waiter with "->".
  static bool WaitsForALock(pid_t pid);
};

}  // namespace tarvix
