#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CodeWindow.h"
#include "Dialect.h"

namespace tarvix {

class StatementRequester;

/// A show request for the builder, holding only what the builder can use: whatever else a
/// requester sends is dropped where the request arrives, so that no request grows the builder.
struct BuilderRequest {
  /// The Basic that the builder writes from now on; none keeps the one it writes.
  std::optional<Dialect> Language = std::nullopt;
  /// Basic source (UTF-8) that holds one `MsgBox` call, which the builder opens on: its controls
  /// show the call, and Copy writes the call back. None leaves the builder as it is.
  std::optional<std::string> Statement = std::nullopt;
  /// Who waits for what the user copies next; none for a request that only shows the builder.
  std::shared_ptr<StatementRequester> Requester = nullptr;
  /// The code window that the statement is the code at the cursor of, as a click of its
  /// environment gave it: the builder opens on the call at the cursor, says nothing when there is
  /// none, and from then on Copy writes into the window too. A builder closed since the click
  /// stays closed.
  std::optional<CodeOrigin> Origin = std::nullopt;
  /// One sentence that the builder says over itself: what the requester could not do. A builder
  /// closed since the click that asked stays closed.
  std::optional<std::string> Notice = std::nullopt;
};

}  // namespace tarvix
