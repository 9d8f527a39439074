#pragma once

#include <memory>

#include "Dialect.h"
#include "FakeCodePane.h"

namespace tarvix {

class BuilderWindow;

/// The road from a host with a code pane to the builder, as the code pane's tests drive it: the
/// host an object in the add-in's process, or a connection on a private bus. Each test binary
/// makes its own (MakeCodePaneRoad), and the same tests run over both.
class CodePaneRoad {
 public:
  virtual ~CodePaneRoad() = default;

  /// The host's pane, as the add-in's next calls find it.
  virtual FakeCodePane& Pane() = 0;
  /// Chooses the add-in's menu item, as the host does; returns once AfterClick has answered.
  virtual void Click() = 0;
  /// Lets what the pane has answered, or will answer by itself, run through the add-in and the
  /// builder, the notices that follow included.
  virtual void Settle() = 0;
  /// Answers the pane's held calls, those the add-in is about to make included, with what it
  /// holds now, then settles.
  virtual void Release() = 0;
};

/// A host of Basic `dialect`, connected to an add-in whose builder is `builder`.
std::unique_ptr<CodePaneRoad> MakeCodePaneRoad(BuilderWindow& builder, Dialect dialect);

}  // namespace tarvix
