#pragma once

#include <QObject>
#include <memory>

namespace tarvix {

class ClipboardHandOver;
class ProcessHold;

/// Puts text on the clipboard and keeps the process alive while the text would die with it.
///
/// On X11 a clipboard lives in its owner. When the last window closes, a clipboard manager is
/// asked to take the text over; until one confirms that it has, the process stays, without a
/// window, until another program takes the clipboard.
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
  void HandOver();
  void HandOverAnswered(bool takenOver);

  ClipboardHandOver* handOver_;
  /// Whether a clipboard manager confirmed that it holds the text we put on the clipboard.
  bool handedOver_ = false;
  std::unique_ptr<ProcessHold> hold_;
};

}  // namespace tarvix
