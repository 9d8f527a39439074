#pragma once

#include <QVariantMap>

namespace tarvix {

class AboutForm;
class CopyForm;
class TarvixForm;

/// The process's one instance of each form.
///
/// A show request loads a form that is not loaded (its load handling runs before it is first
/// shown) and shows it modeless; a form that is open is only raised and activated, not moved.
/// Closing a form unloads it, so the next show request loads it afresh and centres it again.
class Forms {
 public:
  /// The show request's setting that names the Basic the builder writes ("vb4", "vb6" or
  /// "libreoffice"); unknown names have no effect.
  static constexpr const char* kDialectSetting = "dialect";

  /// The modeless show request for the builder dialog, as the add-in's menu click makes it. The
  /// requester's `settings` for the statement, by name, apply from now on: they are merged into
  /// `RequestSettings()`. A builder that is open but minimised is restored.
  static void ShowBuilder(const QVariantMap& settings);
  static void ShowBuilder();
  /// The settings the show requests so far have carried, the later ones winning.
  static const QVariantMap& RequestSettings();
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
