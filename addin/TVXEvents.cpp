#include "TVXEvents.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "BuilderWindow.h"
#include "CallError.h"
#include "Delay.h"
#include "PaneCodeWindow.h"
#include "VBApplication.h"
#include "VBCodePane.h"

namespace tarvix {
namespace {

// How long after a click on an open builder the host is asked for its code: far longer than a
// host takes to handle the answer to its click, and under one frame of a 60 Hz screen, so
// that the builder still shows the call as at once.
constexpr int kClicksPauseMs = 10;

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
  // A builder that this click loads has a first paint to come, before which the host's answers
  // can fill it: the host is asked at once, before the builder loads, and the answers awaited only
  // once it has. A host keeps its pane object from click to click, so the last click's pane is
  // asked for its selection too, before the host has said which pane is active; an answer of
  // another pane leaves that selection unused.
  const std::shared_ptr<VBApplication> host = host_.lock();
  const bool open = builder_.IsOpen();
  std::optional<Async<std::shared_ptr<VBCodePane>>> asking;
  std::optional<Async<VBSelection>> selecting;
  if (host && !open) {
    asking.emplace(host->ActiveCodePane());
    if (lastPane_) {
      selecting.emplace(lastPane_->GetSelection());
    }
  }
  builder_.Show({.Language = hostDialect_});
  if (!host) {
    return;
  }
  // The last click's answer would come too late to count, and a host that does not answer at all
  // must not gather one wait for each click.
  reads_.AbandonAll();
  if (open) {
    reads_.Start(ReadWhenClicksPause());
  } else {
    reads_.Start(OpenOnCodePane(host, std::move(*asking), std::move(selecting), lastPane_));
  }
}

Async<> TVXEvents::ReadWhenClicksPause() {
  // A question sent right behind the answer reaches the host with it, and a host that waits for
  // its answer in its event loop serves the question before it sees its click answered; the
  // question's answer then comes just ahead of the host's next click. So the questions wait until
  // the host has had its answer on its own, and a click that comes meanwhile puts them off for its
  // own: a series of clicks is read once, after its last.
  co_await Delay(kClicksPauseMs);
  const std::shared_ptr<VBApplication> host = host_.lock();
  if (!host) {
    co_return;
  }
  std::optional<Async<VBSelection>> selecting;
  Async<std::shared_ptr<VBCodePane>> asking = host->ActiveCodePane();
  if (lastPane_) {
    selecting.emplace(lastPane_->GetSelection());
  }
  co_await OpenOnCodePane(host, std::move(asking), std::move(selecting), lastPane_);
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
