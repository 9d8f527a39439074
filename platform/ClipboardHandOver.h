#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

namespace tarvix {

/// Asks the X11 clipboard manager to take our clipboard over (the freedesktop.org SAVE_TARGETS
/// request) and reports its answer.
///
/// A manager that never answers leaves the request open: no signal comes.
class ClipboardHandOver : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit ClipboardHandOver(QObject* parent);
  ~ClipboardHandOver() override;

  /// Sends the request; false, and nothing is sent, without an X server or a manager.
  bool Request();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 signals:
  /// The manager's answer: whether it took the clipboard's contents.
  void Answered(bool takenOver);

 private:
  /// The window the manager answers to; made at the first request.
  std::uint32_t requestor_ = 0;
};

}  // namespace tarvix
