#pragma once

#include <list>

#include "Async.h"

namespace tarvix {

/// The coroutines that an object has started and that have not ended yet: a host's object starts
/// its calls to an add-in here, and each is kept until it ends. Destroying this abandons those
/// that still wait, so that none resumes into an object that has gone.
class AsyncRuns {
 public:
  AsyncRuns() = default;
  AsyncRuns(const AsyncRuns&) = delete;
  AsyncRuns& operator=(const AsyncRuns&) = delete;

  /// Runs `steps` up to their first wait now, and keeps them until they end. A failure that the
  /// steps did not catch is reported as a warning, since nobody awaits them.
  void Start(Async<> steps);

  /// Abandons those that still wait, as destroying this would; not from inside one of them.
  void AbandonAll() { running_.clear(); }

  /// How many have started and not ended.
  std::size_t Running() const { return running_.size(); }

 private:
  std::list<Async<>> running_;
};

}  // namespace tarvix
