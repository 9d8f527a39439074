#pragma once

#include <cstdint>
#include <memory>

#include "Async.h"

namespace tarvix {

class BuilderWindow;
class TVXEvents;
class VBApplication;
class VBMenuLine;

/// The add-in's public class: the environment connects the add-in through it. Each step of a
/// call runs in order, and may wait for the environment; a failing step throws CallError
/// where the call is awaited, and the steps before it stay done. The caller runs one call of an
/// object at a time.
///
/// The three references are released only when the object is destroyed, never by DisconnectAddIn.
class TVXClass {
 public:
  explicit TVXClass(BuilderWindow& builder);

  /// Keeps `VBInstance`, adds the item "Tarvix" to its Add-Ins menu and connects the click
  /// handler to it, then asks the host for its Basic, which the builder that the handler opens
  /// writes; a host that does not say is taken to hold VB4's, and that step never fails. A second
  /// call adds a second item and connects the same handler to it.
  Async<> ConnectAddIn(std::shared_ptr<VBApplication> VBInstance);

  /// Disconnects the handler from the item of the last ConnectAddIn, then removes that item.
  /// `Mode` is neither read nor changed.
  Async<> DisconnectAddIn(std::int16_t Mode);

 private:
  BuilderWindow& builder_;
  std::shared_ptr<VBApplication> HostApplication;
  std::shared_ptr<VBMenuLine> AddInMenuItem;
  std::shared_ptr<TVXEvents> ClickHandler;
  std::int32_t ConnectionId = 0;
};

}  // namespace tarvix
