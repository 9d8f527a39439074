#pragma once

#include <memory>

namespace tarvix {

class VBMenuItems;

/// The environment's Add-Ins menu. A failing call throws AutomationError.
class VBAddInMenu {
 public:
  virtual ~VBAddInMenu() = default;

  /// Operation 2: the menu's collection of items.
  virtual std::shared_ptr<VBMenuItems> MenuItems() = 0;
};

}  // namespace tarvix
