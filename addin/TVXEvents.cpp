#include "TVXEvents.h"

#include <optional>
#include <utility>

#include "BuilderWindow.h"
#include "CallError.h"
#include "PaneCodeWindow.h"
#include "VBApplication.h"
#include "VBCodePane.h"

namespace tarvix {
namespace {

constexpr char kPaneFailed[] =
    "The development environment did not give the code at its cursor, so the builder was not "
    "filled from it.";

// A place as the protocol counts it, from 1; a host that counts otherwise gave no place.
std::optional<SourcePlace> PlaceAt(std::int32_t line, std::int32_t column) {
  if (line < 1 || column < 1) {
    return std::nullopt;
  }
  return SourcePlace{static_cast<std::size_t>(line), static_cast<std::size_t>(column)};
}

}  // namespace

TVXEvents::TVXEvents(BuilderWindow& builder) : builder_(builder) {}

void TVXEvents::SetTVXMenuLine(std::shared_ptr<VBMenuLine> menuLine) {
  TVXMenuLine_ = std::move(menuLine);
}

void TVXEvents::AfterClick() {
  builder_.Show({.Language = hostDialect_});
  if (std::shared_ptr<VBApplication> host = host_.lock()) {
    reads_.Start(OpenOnCodePane(std::move(host), ++clicks_));
  }
}

Async<> TVXEvents::OpenOnCodePane(std::shared_ptr<VBApplication> host, std::uint64_t click) {
  // Hosts older than the property, and any that cannot say, have no code pane for the add-in:
  // the builder stays as the click opened it, as it always did.
  std::shared_ptr<VBCodePane> pane;
  try {
    pane = co_await host->ActiveCodePane();
  } catch (const CallError&) {
  }
  if (!pane) {
    co_return;
  }
  std::optional<VBSelection> selection;
  try {
    selection = co_await pane->GetSelection();
  } catch (const CallError&) {
  }
  const std::optional<SourcePlace> begin =
      selection ? PlaceAt(selection->StartLine, selection->StartColumn) : std::nullopt;
  const std::optional<SourcePlace> cursor =
      selection ? PlaceAt(selection->CursorLine, selection->CursorColumn) : std::nullopt;
  if (!begin || !cursor) {
    // Once is enough to know: a pane that keeps failing would otherwise stand in the way of
    // every click.
    if (!std::exchange(paneFailureTold_, true)) {
      builder_.Show({.Notice = kPaneFailed});
    }
    co_return;
  }
  // A later click has asked again, and its answer is the one that counts.
  if (click != clicks_) {
    co_return;
  }
  builder_.Show(
      {.Statement = std::move(selection->Text),
       .Origin = CodeOrigin{std::make_shared<PaneCodeWindow>(std::move(pane)), *begin, *cursor}});
}

}  // namespace tarvix
