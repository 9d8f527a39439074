#pragma once

#include "BuilderRequest.h"

namespace tarvix {

/// The builder dialog as those who ask for it see it: the program's own start, another process
/// over the bus, and a development environment's click through the add-in.
class BuilderWindow {
 public:
  virtual ~BuilderWindow() = default;

  /// Loads and shows the dialog modeless, or only activates it when it is open; from now on it
  /// writes what `request` asks for, and it shows the call that the request's statement holds.
  /// Returns at once; a requester in the request is answered later, at the next Copy, or refused
  /// when the builder closes first or another requester waits.
  virtual void Show(const BuilderRequest& request) = 0;

  /// Whether the dialog is loaded, so that a show request only activates it.
  virtual bool IsOpen() const = 0;
};

}  // namespace tarvix
