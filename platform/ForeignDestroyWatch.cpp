#include "ForeignDestroyWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QWidget>

#include "X11Desktop.h"

namespace tarvix {

void ForeignDestroyWatch::Watch(QWidget* window) {
  if (X11Desktop::Connection() != nullptr) {
    new ForeignDestroyWatch(window);
  }
}

ForeignDestroyWatch::ForeignDestroyWatch(QWidget* window)
    : QObject(window), window_(window), windowId_(static_cast<std::uint32_t>(window->winId())) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

bool ForeignDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
    return false;
  }
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  // Our own destruction of the window comes with the widget's, which takes this watch along,
  // so a notice that reaches a live watch is another program's doing.
  if (destroyed->window != windowId_ || window_->internalWinId() != windowId_) {
    return false;
  }
  QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
  return false;
}

}  // namespace tarvix
