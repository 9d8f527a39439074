#pragma once

#include <QVariantMap>
#include <optional>

#include "BuilderRequest.h"

namespace tarvix {

/// The builder's show request as the bus carries it: settings by name (`a{sv}`).
class BuilderShowSettings {
 public:
  /// The most that a request's settings may hold in all, names and values; the builder uses a
  /// few short ones, so anything near this is not a request for it.
  static constexpr qsizetype kMaxBytes = 1024 * 1024;

  /// The request that `settings` make, or none when they are larger than `kMaxBytes`. Only the
  /// settings the builder knows count, and only when they have the right type: a "dialect" that
  /// is not the name of a Basic or a "statement" that is not a string has no effect, and unknown
  /// names are dropped.
  static std::optional<BuilderRequest> Read(const QVariantMap& settings);

  /// The settings that carry `request` to another process's builder.
  static QVariantMap Of(const BuilderRequest& request);
};

}  // namespace tarvix
