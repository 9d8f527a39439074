#pragma once

// The builder dialog as the language server reaches it, for the two actions that open it: "Edit
// MsgBox…" on a call and "Insert MsgBox…" where there is none. The server offers them only when
// it is given a BuilderDialogs and the editor can apply the edits it sends; tarvix-lsp gives it
// LazyBuilderDialogs where there is a display and a session bus, which loads BusBuilderDialogs
// from the module libtarvix-lsp-bus.so through kBuilderDialogsFactory when the builder is first
// asked for.

#include <functional>
#include <optional>
#include <string>

#include "BuilderRequest.h"

namespace tarvix::lsp {

/// What the builder answers a request with.
struct BuilderAnswer {
  /// The statement the user copied; none when the builder closed first, with why in `Problem`.
  std::optional<std::string> Statement;
  std::string Problem;
};

class BuilderDialogs {
 public:
  virtual ~BuilderDialogs() = default;

  /// Opens the builder on `request` and returns at once, so that the editor's other requests
  /// are answered while the builder is open; `answered` is called once, from Ready().
  virtual void Ask(const BuilderRequest& request,
                   std::function<void(const BuilderAnswer&)> answered) = 0;

  /// A descriptor that becomes readable when an answer waits, which the server's loop watches
  /// beside its input; -1 for none.
  virtual int Descriptor() const = 0;
  /// Called by the loop when the descriptor is readable: calls the answers that came.
  virtual void Ready() = 0;
};

/// The function that the bus module exports, in C's linkage, by the name kBuilderDialogsFactory:
/// a new BuilderDialogs, which the caller owns, or none.
using BuilderDialogsFactory = BuilderDialogs* (*)();
inline constexpr char kBuilderDialogsFactory[] = "tarvix_lsp_builder_dialogs";

}  // namespace tarvix::lsp
