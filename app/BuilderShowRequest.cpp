#include "BuilderShowRequest.h"

#include "Forms.h"
#include "TarvixForm.h"

namespace tarvix {

void BuilderShowRequest::Show(const Settings& settings) {
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click; but a click from a host of another Basic must still switch
  // what the builder writes.
  const TarvixForm* open = Forms::Builder();
  if (open && open->isActiveWindow() && !open->isMinimized() &&
      Forms::RequestedLanguage() == settings.Language) {
    return;
  }
  Forms::ShowBuilder({settings.Language});
}

}  // namespace tarvix
