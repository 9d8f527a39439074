#include "BuilderController.h"

#include "PlatformServices.h"

namespace tarvix {

BuilderController::~BuilderController() {
  if (form_.Window() != nullptr) {
    PlatformServices::Current().EndProgram();
  }
}

void BuilderController::Show(const BuilderRequest& request) {
  if (request.Language) {
    language_ = request.Language;
  }
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click of a host's menu item.
  const TarvixForm* open = form_.Window();
  if (!open || !open->isActiveWindow() || open->isMinimized()) {
    form_.Show();
  }
  // A window loaded afresh writes what the requests so far have asked for, too.
  if (language_ && form_.Window() != nullptr) {
    form_.Window()->SetDialect(*language_);
  }
}

}  // namespace tarvix
