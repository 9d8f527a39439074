#pragma once

#include <QPointer>
#include <QWidget>

namespace tarvix {

/// What every `LoadedForm` does, whatever its form.
class LoadedWindow {
 protected:
  /// Activates the program's open modal box, if there is one, instead of `loaded` (may be null).
  static bool ActivateModalInstead(QWidget* loaded);
  static void ShowLoaded(QWidget* made);
  static void RestoreAndActivate(QWidget* open);
};

/// A form that the process loads at most once at a time: a show request loads it when it is not
/// loaded (its load handling runs before it is first shown) and shows it modeless; a form that is
/// open is only restored, raised and activated, not moved. Closing it unloads it.
template <typename Form>
class LoadedForm : LoadedWindow {
 public:
  /// The loaded form, or nullptr when it is not loaded.
  Form* Window() const { return window_; }

  /// A form loaded now is made from `arguments`.
  template <typename... Arguments>
  void Show(const Arguments&... arguments) {
    if (ActivateModalInstead(window_)) {
      return;
    }
    if (window_ == nullptr) {
      window_ = new Form(arguments...);
      ShowLoaded(window_);
      return;
    }
    RestoreAndActivate(window_);
  }

 private:
  QPointer<Form> window_;
};

}  // namespace tarvix
