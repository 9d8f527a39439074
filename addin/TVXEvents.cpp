#include "TVXEvents.h"

#include <cstdint>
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
  // The host is asked before the builder loads, and the answers awaited only once it has, so
  // that answers that came meanwhile fill the builder before its first paint. A host keeps its
  // pane object from click to click, so the last click's pane is asked for its selection too,
  // before the host has said which pane is active; an answer of another pane leaves that
  // selection unused.
  const std::shared_ptr<VBApplication> host = host_.lock();
  std::optional<Async<std::shared_ptr<VBCodePane>>> asking;
  std::optional<Async<VBSelection>> selecting;
  if (host) {
    asking.emplace(host->ActiveCodePane());
    if (lastPane_) {
      selecting.emplace(lastPane_->GetSelection());
    }
  }
  builder_.Show({.Language = hostDialect_});
  if (asking) {
    // The last click's answer would come too late to count, and a host that does not answer at
    // all must not gather one wait for each click.
    reads_.AbandonAll();
    reads_.Start(OpenOnCodePane(host, std::move(*asking), std::move(selecting), lastPane_));
  }
}

Async<> TVXEvents::OpenOnCodePane(std::shared_ptr<VBApplication> /*host*/,
                                  Async<std::shared_ptr<VBCodePane>> asking,
                                  std::optional<Async<VBSelection>> selecting,
                                  std::shared_ptr<VBCodePane> selectingPane) {
  // Hosts older than the property, and any that cannot say, have no code pane for the add-in:
  // the builder stays as the click opened it, as it always did.
  std::shared_ptr<VBCodePane> pane;
  try {
    pane = co_await asking;
  } catch (const CallError&) {
  }
  if (!pane) {
    co_return;
  }
  lastPane_ = pane;
  std::optional<VBSelection> selection;
  try {
    if (selecting && pane == selectingPane) {
      Async<VBSelection>& asked = *selecting;
      selection = co_await asked;
    } else {
      selection = co_await pane->GetSelection();
    }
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
  builder_.Show(
      {.Statement = std::move(selection->Text),
       .Origin = CodeOrigin{std::make_shared<PaneCodeWindow>(std::move(pane)), *begin, *cursor}});
}

}  // namespace tarvix
