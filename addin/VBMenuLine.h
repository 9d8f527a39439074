#pragma once

#include <cstdint>
#include <memory>

#include "Async.h"

namespace tarvix {

class TVXEvents;

/// One item of the Add-Ins menu. A failing call throws CallError where it is awaited.
class VBMenuLine {
 public:
  virtual ~VBMenuLine() = default;

  /// `VBExt.MenuLine.ConnectEvents`: from now on the environment calls the handler's AfterClick for
  /// each choice of the item; returns the connection's identifier.
  virtual Async<std::int32_t> ConnectEvents(std::shared_ptr<TVXEvents> handler) = 0;

  /// `VBExt.MenuLine.DisconnectEvents`: no more AfterClick calls for that connection.
  virtual Async<> DisconnectEvents(std::int32_t connectionId) = 0;
};

}  // namespace tarvix
