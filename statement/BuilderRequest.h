#pragma once

#include <optional>

#include "Dialect.h"

namespace tarvix {

/// A show request for the builder, holding only what the builder can use: whatever else a
/// requester sends is dropped where the request arrives, so that no request grows the builder.
struct BuilderRequest {
  /// The Basic that the builder writes from now on; none keeps the one it writes.
  std::optional<Dialect> Language;
};

}  // namespace tarvix
