#pragma once

#include <QObject>
#include <memory>

namespace tarvix {

class ProcessHold;

/// Puts text on the clipboard and keeps the process alive while the text would die with it.
///
/// On X11 a clipboard lives in its owner. When no clipboard manager runs to take the text over
/// at exit, the process stays, without a window, until another program takes the clipboard.
class ClipboardKeeper : public QObject {
  Q_OBJECT

 public:
  static ClipboardKeeper& Instance();
  ~ClipboardKeeper() override;

  void SetText(const QString& text);
  /// Whether the copied text is what keeps the process alive right now.
  bool HoldsProcess() const { return hold_ != nullptr; }

 private:
  ClipboardKeeper();
  void Reconsider();

  std::unique_ptr<ProcessHold> hold_;
};

}  // namespace tarvix
