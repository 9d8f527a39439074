#include "TVXEvents.h"

#include <utility>

#include "BuilderWindow.h"

namespace tarvix {

TVXEvents::TVXEvents(BuilderWindow& builder) : builder_(builder) {}

void TVXEvents::SetTVXMenuLine(std::shared_ptr<VBMenuLine> menuLine) {
  TVXMenuLine_ = std::move(menuLine);
}

void TVXEvents::AfterClick() {
  builder_.Show({.Language = hostDialect_});
}

}  // namespace tarvix
