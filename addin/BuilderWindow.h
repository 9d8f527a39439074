#pragma once

#include "Dialect.h"

namespace tarvix {

/// The builder dialog as the add-in sees it: the one modeless show request it makes.
class BuilderWindow {
 public:
  /// What the host that asks for the builder wants of the statements it writes.
  struct Settings {
    /// The Basic of the host's code windows.
    Dialect Language = Dialect::Vb4;
  };

  virtual ~BuilderWindow() = default;

  /// Loads and shows the dialog modeless, or only activates it when it is open; from now on it
  /// writes for `settings`. Returns at once.
  virtual void Show(const Settings& settings) = 0;
};

}  // namespace tarvix
