/*
 * Turns one code edit into two awaited host calls, first for the pane's module and then for the
 * replacement, and reports how it ended through a callback. Each edit runs as a coroutine held by
 * `edits_`.
 */
#include "PaneCodeWindow.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "CallError.h"
#include "VBCodeModule.h"
#include "VBCodePane.h"

namespace tarvix {
namespace {

// A place that the protocol's numbers can hold; a text of over two thousand million lines
// cannot be edited there.
std::optional<std::int32_t> Number(std::size_t value) {
  // The largest place that passes is 2147483647; 2147483648 gives no number instead of wrapping to
  // a negative one.
  if (value > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

PaneCodeWindow::PaneCodeWindow(std::shared_ptr<VBCodePane> pane) : pane_(std::move(pane)) {}

void PaneCodeWindow::Edit(CodeEdit edit, std::function<void(CodeEditOutcome)> done) {
  edits_.Start(Replace(std::move(edit), std::move(done)));
}

// The parameters are taken by value because they must live in the coroutine's frame across both
// waits.
Async<> PaneCodeWindow::Replace(CodeEdit edit, std::function<void(CodeEditOutcome)> done) {
  CodeEditOutcome outcome = CodeEditOutcome::Failed;
  const auto startLine = Number(edit.Begin.Line);
  const auto startColumn = Number(edit.Begin.Column);
  const auto endLine = Number(edit.End.Line);
  const auto endColumn = Number(edit.End.Column);
  // One place out of range leaves the outcome at Failed, and the host is not called.
  if (startLine && startColumn && endLine && endColumn) {
    try {
      const std::shared_ptr<VBCodeModule> module = co_await pane_->CodeModule();
      if (module) {
        const bool replaced =
            co_await module->ReplaceText(*startLine, *startColumn, *endLine, *endColumn,
                                         std::move(edit.Expected), std::move(edit.Text));
        outcome = replaced ? CodeEditOutcome::Made : CodeEditOutcome::Refused;
      }
    } catch (const CallError&) {
    }
  }
  // Stands outside the try, so a CallError thrown by the callback is not swallowed as a failed
  // edit.
  done(outcome);
}

}  // namespace tarvix
