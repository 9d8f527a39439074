#pragma once

#include <memory>
#include <string>

namespace tarvix {

class VBMenuLine;

/// The Add-Ins menu's collection of items. A failing call throws AutomationError.
class VBMenuItems {
 public:
  virtual ~VBMenuItems() = default;

  /// Operation 3: shows a new item with `caption` (UTF-8) and returns it as a menu line.
  virtual std::shared_ptr<VBMenuLine> Add(const std::string& caption) = 0;

  /// Operation 4: takes `item` out of the menu.
  virtual void Remove(const std::shared_ptr<VBMenuLine>& item) = 0;
};

}  // namespace tarvix
