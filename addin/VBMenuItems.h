#pragma once

#include <memory>
#include <string>

#include "Async.h"

namespace tarvix {

class VBMenuLine;

/// The Add-Ins menu's collection of items. A failing call throws CallError where it is
/// awaited. Arguments are taken by value, because the call outlives the caller's expression.
class VBMenuItems {
 public:
  virtual ~VBMenuItems() = default;

  /// `VBExt.MenuItems.Add`: shows a new item with `caption` (UTF-8) and returns it as a menu line.
  virtual Async<std::shared_ptr<VBMenuLine>> Add(std::string caption) = 0;

  /// `VBExt.MenuItems.Remove`: takes `item` out of the menu.
  virtual Async<> Remove(std::shared_ptr<VBMenuLine> item) = 0;
};

}  // namespace tarvix
