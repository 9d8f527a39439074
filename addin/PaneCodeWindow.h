#pragma once

#include <functional>
#include <memory>

#include "Async.h"
#include "AsyncRuns.h"
#include "CodeWindow.h"

namespace tarvix {

class VBCodePane;

/// A host's code pane as the builder writes into it: each edit asks the pane for its module and
/// has the module replace the edit's place. Destroying it abandons the edits that still wait.
class PaneCodeWindow : public CodeWindow {
 public:
  explicit PaneCodeWindow(std::shared_ptr<VBCodePane> pane);

  /// A module that is an empty reference, a host that fails and one that does not answer all end
  /// the edit as Failed.
  void Edit(CodeEdit edit, std::function<void(CodeEditOutcome)> done) override;

 private:
  Async<> Replace(CodeEdit edit, std::function<void(CodeEditOutcome)> done);

  std::shared_ptr<VBCodePane> pane_;
  AsyncRuns edits_;
};

}  // namespace tarvix
