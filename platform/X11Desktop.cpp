#include "X11Desktop.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvix {
namespace {

xcb_connection_t* Connection() {
  auto* x11 =
      qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void X11Desktop::KeepOutOfTaskBar(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return;
  }
  // Qt keeps the states it finds on an unmapped window when it adds its own at show time.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, Atom(connection, "_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, 1, &skip);
  xcb_flush(connection);
}

bool X11Desktop::IsKeptOutOfTaskBar(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return false;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, id, Atom(connection, "_NET_WM_STATE"),
                                              XCB_ATOM_ATOM, 0, 64),
                             nullptr),
      &std::free);
  if (!reply || reply->format != 32) {
    return false;
  }
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == skip) {
      return true;
    }
  }
  return false;
}

bool X11Desktop::ClipboardManagerRunning() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return false;
  }
  const xcb_atom_t manager = Atom(connection, "CLIPBOARD_MANAGER");
  ReplyPtr<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager),
                                    nullptr),
      &std::free);
  return reply && reply->owner != XCB_WINDOW_NONE;
}

}  // namespace tarvix
