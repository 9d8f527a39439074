#include "ClipboardHandOver.h"

#include <xcb/xcb.h>

#include <QCoreApplication>

#include "X11Desktop.h"

namespace tarvix {

ClipboardHandOver::ClipboardHandOver(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

ClipboardHandOver::~ClipboardHandOver() {
  // The filter's own destructor takes it off the application, where one still exists.
  if (xcb_connection_t* connection = X11Desktop::Connection(); connection && requestor_ != 0) {
    xcb_destroy_window(connection, requestor_);
    xcb_flush(connection);
  }
}

bool ClipboardHandOver::Request() {
  xcb_connection_t* connection = X11Desktop::Connection();
  if (connection == nullptr || !X11Desktop::ClipboardManagerRunning()) {
    return false;
  }
  if (requestor_ == 0) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    requestor_ = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
  }
  // The manager fetches the clipboard's targets from us, then answers on the requestor.
  xcb_convert_selection(connection, requestor_, X11Desktop::Atom("CLIPBOARD_MANAGER"),
                        X11Desktop::Atom("SAVE_TARGETS"), X11Desktop::Atom("_TARVIX_HAND_OVER"),
                        XCB_CURRENT_TIME);
  xcb_flush(connection);
  return true;
}

bool ClipboardHandOver::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (requestor_ == 0 || eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) {
    return false;
  }
  const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
  if (notify->requestor != requestor_ ||
      notify->selection != X11Desktop::Atom("CLIPBOARD_MANAGER")) {
    return false;
  }
  // A manager that could not take the contents answers with no property.
  emit Answered(notify->property != XCB_ATOM_NONE);
  return true;
}

}  // namespace tarvix
