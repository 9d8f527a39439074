#pragma once

class QPoint;
class QString;
class QWidget;

namespace tarvix {

/// The Windows services the dialogs use, behind one seam so tests can stand in for them.
///
/// Nothing here blocks except `ShowMessage`, which blocks only its owner window.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  /// Shows a message box modal to `owner` and returns the Windows number of the button pressed
  /// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
  virtual int ShowMessage(QWidget* owner, const QString& message, int style,
                          const QString& title) = 0;
  /// Replaces the clipboard's text.
  virtual void SetClipboardText(const QString& text) = 0;
  /// Opens the help viewer, modeless, on the contents topic of `helpFile`, centred on `over`
  /// when it opens.
  virtual void ShowHelpContents(const QString& helpFile, QWidget* over) = 0;
  /// Shows one topic of `helpFile` in a pop-up at `globalPosition`.
  virtual void ShowHelpTopic(const QString& helpFile, int topic, const QPoint& globalPosition) = 0;
  /// Ends the whole process at once, whatever else still runs (clients' objects, holds, windows).
  /// Only the destruction of the builder's form object calls it, and nothing in the program
  /// destroys that object today; it stays because that destruction must end the program.
  virtual void EndProgram() = 0;

  /// The services in use: the desktop's, unless a test installed its own.
  static PlatformServices& Current();
  /// Makes `services` current; nullptr goes back to the desktop's. Does not take ownership.
  static void Install(PlatformServices* services);
};

}  // namespace tarvix
