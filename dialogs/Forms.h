#pragma once

class QWidget;

namespace tarvix {

class AboutForm;
class CopyForm;

/// The process's one instance of each small form, as the builder opens them. A show request loads
/// a form that is not loaded and shows it modeless, or raises and activates the open one; closing
/// a form unloads it, so the next show request loads it afresh and centres it again. The builder
/// itself is the program's `BuilderController`'s.
class Forms {
 public:
  /// The confirmation of a copy in `owner`, the builder (may be null).
  static void ShowCopy(const QWidget* owner);
  static void ShowAbout();

  /// The loaded form, or nullptr when it is not loaded.
  static CopyForm* Copy();
  static AboutForm* About();
};

}  // namespace tarvix
