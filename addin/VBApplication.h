#pragma once

#include <memory>
#include <string>

#include "Async.h"

namespace tarvix {

class VBAddInMenu;
class VBCodePane;

/// The development environment's application object. A failing call throws CallError
/// where it is awaited.
class VBApplication {
 public:
  virtual ~VBApplication() = default;

  /// `VBExt.Application.AddInMenu`: the Add-Ins menu.
  virtual Async<std::shared_ptr<VBAddInMenu>> AddInMenu() = 0;

  /// `VBExt.Application.Dialect`, an optional property: the name of the Basic that the host's code
  /// windows hold.
  virtual Async<std::string> Dialect() = 0;

  /// `VBExt.Application.ActiveCodePane`, an optional property: the code window the user works in,
  /// or an empty reference when none is active.
  virtual Async<std::shared_ptr<VBCodePane>> ActiveCodePane() = 0;
};

}  // namespace tarvix
