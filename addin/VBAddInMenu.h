#pragma once

#include <memory>

#include "Async.h"

namespace tarvix {

class VBMenuItems;

/// The environment's Add-Ins menu. A failing call throws CallError where it is awaited.
class VBAddInMenu {
 public:
  virtual ~VBAddInMenu() = default;

  /// `VBExt.AddInMenu.MenuItems`: the menu's collection of items.
  virtual Async<std::shared_ptr<VBMenuItems>> MenuItems() = 0;
};

}  // namespace tarvix
