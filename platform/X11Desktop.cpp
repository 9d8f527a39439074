/*
 * Speaks to the X server and window manager through xcb, on the connection that Qt already holds.
 * The public calls start from Connection() and give up early when it is null. Those given a widget
 * call winId(), which creates the native window if need be, then either write properties and flush
 * them or read properties back. ExpectedFrame does both: it sends a request and polls for the
 * property that answers it. Atom lookups and property reads block for a round trip to the server.
 */
#include "X11Desktop.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace tarvix {
namespace {

// xcb hands replies to the caller as malloc'd memory, so they must end with free, not delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  // The 0 is only_if_exists: an unknown name is created, so None comes back only when the request
  // itself fails.
  ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A window manager answers a frame request at once; this only bounds the wait for one that
// does not answer at all.
constexpr auto kFrameAnswerWait = std::chrono::milliseconds(250);
constexpr auto kFramePoll = std::chrono::milliseconds(2);

// Whether the atom-list property `property` of `window` holds `atom`.
bool AtomListHolds(xcb_connection_t* connection, xcb_window_t window, const char* property,
                   xcb_atom_t atom) {
  ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, window, InternAtom(connection, property), XCB_ATOM_ATOM,
                           0, 4096),
          nullptr),
      &std::free);
  // A missing property still yields a reply, but with format 0, so this check covers it too.
  if (!reply || reply->format != 32) {
    return false;
  }
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes and each atom takes four: 12 bytes are 3 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, atom) != atoms + count;
}

std::optional<QMargins> FrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t extents) {
  ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
          nullptr),
      &std::free);
  // Exactly four 32-bit numbers are accepted, so the reads of sides[0] to sides[3] stay within the
  // reply.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  // Left, right, top, bottom.
  const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // QMargins wants left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 in the property
  // becomes QMargins(1, 30, 2, 4).
  return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                  static_cast<int>(sides[1]), static_cast<int>(sides[3]));
}

}  // namespace

xcb_connection_t* X11Desktop::Connection() {
  auto* x11 =
      qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The native interface is null when Qt runs on another platform, which is how callers learn that
  // there is no X server.
  return x11 == nullptr ? nullptr : x11->connection();
}

std::uint32_t X11Desktop::Atom(const char* name) {
  xcb_connection_t* connection = Connection();
  return connection == nullptr ? static_cast<xcb_atom_t>(XCB_ATOM_NONE)
                               : tarvix::InternAtom(connection, name);
}

QMargins X11Desktop::ExpectedFrame(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return {};
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  // Without this check, a window manager that lacks the request would cost the caller the whole
  // wait.
  if (!AtomListHolds(connection, root, "_NET_SUPPORTED", request)) {
    return {};
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  // The request goes to the root window with the substructure masks, because that is where a
  // window manager listens; the message itself names the window meant.
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerWait;
  // Polling the property leaves Qt's event queue alone, but blocks the calling thread for up to
  // about 250 ms. An answer of four zeros looks the same to the caller as no answer.
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<QMargins> frame = FrameExtents(connection, id, extents)) {
      return *frame;
    }
    std::this_thread::sleep_for(kFramePoll);
  }
  return {};
}

void X11Desktop::KeepOutOfTaskBar(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return;
  }
  // Qt keeps the states it finds on an unmapped window when it adds its own at show time.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t skip = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  // Appending keeps states already in the list, which replacing would wipe.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, InternAtom(connection, "_NET_WM_STATE"),
                      XCB_ATOM_ATOM, 32, 1, &skip);
  xcb_flush(connection);
}

void X11Desktop::ClearCaption(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  // Both the UTF-8 name and the older WM_NAME are emptied, since a window manager may fall back to
  // the second.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, InternAtom(connection, "_NET_WM_NAME"),
                      InternAtom(connection, "UTF8_STRING"), 8, 0, nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      0, nullptr);
  xcb_flush(connection);
}

void X11Desktop::MarkAsFixedDialog(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  // The Motif window-manager hints: flags, functions, decorations, input mode, status.
  constexpr std::uint32_t kFunctionsAndDecorations = 0x1 | 0x2;
  // Move and close give 0x24; resize, minimise and maximise are left out. The "all" bit, 0x01,
  // must stay clear, as it turns the listed functions into exceptions.
  constexpr std::uint32_t kMoveAndClose = 0x04 | 0x20;
  constexpr std::uint32_t kBorderTitleAndMenu = 0x02 | 0x08 | 0x10;
  const std::uint32_t hints[5] = {kFunctionsAndDecorations, kMoveAndClose, kBorderTitleAndMenu, 0,
                                  0};
  const xcb_atom_t motif = InternAtom(connection, "_MOTIF_WM_HINTS");
  // The hints property uses its own atom as its type too, hence motif twice.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
  const xcb_atom_t dialog = InternAtom(connection, "_NET_WM_WINDOW_TYPE_DIALOG");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                      InternAtom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dialog);
  // xcb buffers requests, so without a flush the changes could wait here until something else
  // sends them.
  xcb_flush(connection);
}

bool X11Desktop::IsKeptOutOfTaskBar(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return false;
  }
  const auto id = static_cast<xcb_window_t>(window->winId());
  // Reads the list from the server, so it also sees a state that KeepOutOfTaskBar wrote earlier on
  // this connection.
  return AtomListHolds(connection, id, "_NET_WM_STATE",
                       InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"));
}

bool X11Desktop::ClipboardManagerRunning() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    return false;
  }
  // A clipboard manager announces itself by owning this selection, so an owner other than None
  // means one is running.
  const xcb_atom_t manager = InternAtom(connection, "CLIPBOARD_MANAGER");
  ReplyPtr<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager),
                                    nullptr),
      &std::free);
  return reply && reply->owner != XCB_WINDOW_NONE;
}

}  // namespace tarvix
