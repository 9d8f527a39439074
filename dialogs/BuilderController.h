#pragma once

#include <optional>

#include "BuilderWindow.h"
#include "Dialect.h"
#include "LoadedForm.h"
#include "TarvixForm.h"

namespace tarvix {

/// The builder dialog's form object, which the program owns: the one way into the builder. Every
/// show request, from the program's own start, a second start, a bus client or a host's click,
/// comes here, and only this loads, raises and fills the builder's window.
///
/// The object outlives its window: closing the window unloads it, and the next request loads it
/// afresh. Destroying the object while its window is loaded ends the whole program at once, so
/// that no handler runs after it and the other forms vanish with the process; the program owns it
/// for as long as it runs, so destroyed without a window it leaves the program to end with the
/// exit status it has.
class BuilderController : public BuilderWindow {
 public:
  BuilderController() = default;
  ~BuilderController() override;
  BuilderController(const BuilderController&) = delete;
  BuilderController& operator=(const BuilderController&) = delete;

  /// What `request` asks for applies from now on, to a window loaded later too. A builder that is
  /// open but minimised is restored; while a modal box of the program is open, the box is
  /// activated instead.
  void Show(const BuilderRequest& request) override;

  /// The loaded window, or nullptr when it is not loaded.
  TarvixForm* Form() const { return form_.Window(); }
  /// The Basic that the requests so far asked for, the latest winning.
  std::optional<Dialect> Language() const { return language_; }

 private:
  LoadedForm<TarvixForm> form_;
  std::optional<Dialect> language_;
};

}  // namespace tarvix
