#pragma once

#include "BuilderWindow.h"

namespace tarvix {

/// The builder dialog's own modeless show request, as the add-in makes it.
class BuilderShowRequest : public BuilderWindow {
 public:
  void Show(const Settings& settings) override;
};

}  // namespace tarvix
