#include "BuilderShowRequest.h"

#include "Forms.h"
#include "TarvixForm.h"

namespace tarvix {

void BuilderShowRequest::Show() {
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click.
  const TarvixForm* open = Forms::Builder();
  if (open && open->isActiveWindow() && !open->isMinimized()) {
    return;
  }
  Forms::ShowBuilder();
}

}  // namespace tarvix
