#pragma once

namespace tarvix {

/// What the program leaves to a Wayland compositor, which places, centres and lists windows as
/// it sees fit and answers no client's question about them.
class WaylandDesktop {
 public:
  /// Whether the program's windows are on a Wayland compositor.
  static bool InUse();
};

}  // namespace tarvix
