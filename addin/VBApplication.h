#pragma once

#include <memory>

namespace tarvix {

class VBAddInMenu;

/// The development environment's application object. A failing call throws AutomationError.
class VBApplication {
 public:
  virtual ~VBApplication() = default;

  /// Operation 1: the Add-Ins menu.
  virtual std::shared_ptr<VBAddInMenu> AddInMenu() = 0;
};

}  // namespace tarvix
