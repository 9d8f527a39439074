#pragma once

namespace tarvix {

/// The builder dialog as the add-in sees it: the one modeless show request it makes.
class BuilderWindow {
 public:
  virtual ~BuilderWindow() = default;

  /// Loads and shows the dialog modeless, or only activates it when it is open; returns at once.
  virtual void Show() = 0;
};

}  // namespace tarvix
