#pragma once

#include <cstdint>

class QMargins;
class QWidget;
struct xcb_connection_t;

namespace tarvix {

/// The few X11 window-manager and clipboard conventions Qt has no call for.
///
/// On another platform every call does nothing and every question answers no.
class X11Desktop {
 public:
  /// Asks the window manager to leave `window` out of the task bar (_NET_WM_STATE_SKIP_TASKBAR).
  /// Creates the native window; call before the window is first shown.
  static void KeepOutOfTaskBar(QWidget* window);
  /// Gives `window` an empty caption, where Qt would put the application's name in its place.
  /// Creates the native window; call after the window's flags are final.
  static void ClearCaption(QWidget* window);
  /// Tells the window manager that `window` is a fixed dialog: a dialog window type, and Motif
  /// hints that allow moving and closing only, with a title, a border and a window menu but no
  /// minimise or maximise button and no resize handles. Call right after the window is shown:
  /// Qt writes its own Motif hints when it maps the window.
  static void MarkAsFixedDialog(QWidget* window);
  /// Whether `window` asks to be left out of the task bar.
  static bool IsKeptOutOfTaskBar(QWidget* window);
  /// The frame the window manager will put around `window`, asked for before the window is
  /// mapped. Empty without a window manager, or when it does not answer within a moment.
  static QMargins ExpectedFrame(QWidget* window);
  /// Whether a clipboard manager runs, which takes our clipboard over when we exit.
  static bool ClipboardManagerRunning();

  /// Qt's connection to the X server, or nullptr on another platform.
  static xcb_connection_t* Connection();
  /// The atom named `name`, or 0 (None) without an X server.
  static std::uint32_t Atom(const char* name);
};

}  // namespace tarvix
