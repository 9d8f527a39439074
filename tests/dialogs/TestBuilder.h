#pragma once

#include "BuilderController.h"

namespace tarvix {

/// The builder's form object for a test process. It is never destroyed, since destroying it with
/// its window loaded would end the process.
inline BuilderController& TestBuilder() {
  static BuilderController* const builder = new BuilderController();
  return *builder;
}

}  // namespace tarvix
