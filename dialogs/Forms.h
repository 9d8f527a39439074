#pragma once

#include <optional>

#include "BuilderRequest.h"

namespace tarvix {

class AboutForm;
class CopyForm;
class TarvixForm;

/// The process's one instance of each form.
///
/// A show request loads a form that is not loaded (its load handling runs before it is first
/// shown) and shows it modeless; a form that is open is only raised and activated, not moved.
/// Closing a form unloads it, so the next show request loads it afresh and centres it again.
/// While a modal window of the program is open (the Test box, a notice), a show request
/// activates that window instead, since raising a form above it would leave a form that takes
/// no input over the one that does.
class Forms {
 public:
  /// The modeless show request for the builder dialog, as the add-in's menu click makes it. What
  /// `request` asks for applies from now on, to a builder loaded later too. A builder that is
  /// open but minimised is restored.
  static void ShowBuilder(const BuilderRequest& request = {});
  /// The Basic that the show requests so far asked for, the latest winning.
  static std::optional<Dialect> RequestedLanguage();
  static void ShowCopy();
  static void ShowAbout();

  /// The loaded form, or nullptr when it is not loaded.
  static TarvixForm* Builder();
  static CopyForm* Copy();
  static AboutForm* About();

  /// Destroys the builder's form object, which ends the whole program at once.
  static void DestroyBuilder();
};

}  // namespace tarvix
