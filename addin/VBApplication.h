#pragma once

#include <memory>
#include <string>

#include "Async.h"

namespace tarvix {

class VBAddInMenu;

/// The development environment's application object. A failing call throws AutomationError
/// where it is awaited.
class VBApplication {
 public:
  virtual ~VBApplication() = default;

  /// Operation 1: the Add-Ins menu.
  virtual Async<std::shared_ptr<VBAddInMenu>> AddInMenu() = 0;

  /// The optional property Dialect: the name of the Basic that the host's code windows hold.
  virtual Async<std::string> Dialect() = 0;
};

}  // namespace tarvix
