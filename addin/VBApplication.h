#pragma once

#include <memory>

#include "Async.h"

namespace tarvix {

class VBAddInMenu;

/// The development environment's application object. A failing call throws AutomationError
/// where it is awaited.
class VBApplication {
 public:
  virtual ~VBApplication() = default;

  /// `VBExt.Application.AddInMenu`: the Add-Ins menu.
  virtual Async<std::shared_ptr<VBAddInMenu>> AddInMenu() = 0;
};

}  // namespace tarvix
