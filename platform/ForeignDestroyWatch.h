#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class QWidget;

namespace tarvix {

/// Treats the destruction of a window's X11 window by another program as its close box.
///
/// Qt does not notice when another client destroys one of its windows, and the widget would
/// stay open with no window on the screen, so the process would never see its last window close.
class ForeignDestroyWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  /// Watches `window`, a top-level widget, for as long as it lives. Creates its native window.
  static void Watch(QWidget* window);

  /// Qt's filter base takes the watch off the application.
  ~ForeignDestroyWatch() override = default;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  explicit ForeignDestroyWatch(QWidget* window);

  QWidget* window_;
  std::uint32_t windowId_;
};

}  // namespace tarvix
