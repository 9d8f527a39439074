#pragma once

class QWidget;

namespace tarvix {

/// The window that another belongs to, as the window system knows it and Qt does not: no Qt
/// parent, whose end would take the window along, since the builder's boxes may outlive it.
class WindowOwner {
 public:
  /// Names `owner`'s window as the transient parent of `window`: X11's WM_TRANSIENT_FOR and
  /// Wayland's parent toplevel, by which the window manager or compositor stacks and places it as
  /// that window's dialog, and the one window that a window-modal `window` blocks. Call before
  /// `window` is mapped, from its showEvent for instance. A null owner, or one that has no native
  /// window, names none.
  static void Hint(QWidget* window, const QWidget* owner);
};

}  // namespace tarvix
