/*
 * Forks the test process, runs callbacks in the children and gets their results back as exit
 * codes. A child works on a copy of the memory, so what a job changes in variables does not reach
 * the test.
 */
#include "ForkedJobs.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvix {

std::optional<bool> ForkedJobs::InChild(const std::function<bool()>& prepare,
                                        const std::function<bool()>& job) {
  const pid_t child = fork();
  if (child == 0) {
    // Exit code 2 means that the preparation failed, 1 that the job returned true and 0 that it
    // returned false. RunAtOnce uses 0 for success instead.
    _exit(!prepare() ? 2 : job() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    return std::nullopt;
  }
  return WEXITSTATUS(status) == 1;
}

int ForkedJobs::RunAtOnce(int count, const std::function<bool(int)>& job) {
  int gate[2];
  if (pipe(gate) != 0) {
    return 0;
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      // The read below ends only when no process holds the write end, so each child must drop its
      // own copy.
      close(gate[1]);
      char ignored;
      // Every child waits here until the gate closes.
      while (read(gate[0], &ignored, 1) > 0) {
      }
      _exit(job(i) ? 0 : 1);
    }
    children.push_back(child);
  }
  close(gate[0]);
  close(gate[1]);
  int succeeded = 0;
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    succeeded += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return succeeded;
}

bool ForkedJobs::BecomeNobody() {
  // The groups go first, because after setuid the process no longer has the right to change them.
  return geteuid() != 0 ||
         (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

bool ForkedJobs::WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, access, owner;
    fields >> number >> arrow >> kind >> advisory >> access >> owner;
    // A waiter's line reads like `1: -> FLOCK ADVISORY WRITE 1234`. A held lock has no arrow, so
    // its fields move up by one and do not match.
    if (arrow == "->" && kind == "FLOCK" && owner == std::to_string(pid)) {
      return true;
    }
  }
  return false;
}

}  // namespace tarvix
