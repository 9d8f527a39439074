// A clipboard manager for tests: owns CLIPBOARD_MANAGER and, asked to take over a clipboard
// (SAVE_TARGETS), either confirms at once ("confirm") or never answers ("silent"). Prints
// "ready" once it owns the selection and "asked" for every request.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The 0 lets the server create an atom that does not exist yet. A failed request gives
// XCB_ATOM_NONE, and free accepts the null reply.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  const bool confirm = argc > 1 && std::strcmp(argv[1], "confirm") == 0;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect reports failure through this call and not by returning null.
  if (xcb_connection_has_error(connection) != 0) {
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  // A selection is owned by a window; this one is never mapped and only receives events.
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
  const xcb_atom_t manager = Atom(connection, "CLIPBOARD_MANAGER");
  xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
  // Setting the owner reports no result, so it is read back before "ready" is printed.
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, manager), nullptr);
  if (owner == nullptr || owner->owner != window) {
    return 1;
  }
  std::free(owner);
  std::puts("ready");
  // Output to a pipe is buffered, so without the flush the reader would go on waiting for the
  // word.
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    // The mask removes the bit that marks events sent by another client.
    if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
      const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
      std::puts("asked");
      std::fflush(stdout);
      if (confirm) {
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = request->time;
        answer.requestor = request->requestor;
        answer.selection = request->selection;
        answer.target = request->target;
        // Handing back the requested property means success; XCB_ATOM_NONE would mean refusal.
        answer.property = request->property;
        xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&answer));
        // Without this the answer could stay in the output buffer while the loop blocks for the
        // next event.
        xcb_flush(connection);
      }
    }
    std::free(event);
  }
  return 0;
}
