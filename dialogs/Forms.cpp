/*
 * Forwards each request to one of two file-local LoadedForm holders, whose QPointer turns null by
 * itself once the closed form is deleted.
 */
#include "Forms.h"

#include "AboutForm.h"
#include "CopyForm.h"
#include "LoadedForm.h"

namespace tarvix {
namespace {

LoadedForm<CopyForm> confirmation;
LoadedForm<AboutForm> about;

}  // namespace

void Forms::ShowCopy(const QWidget* owner) {
  confirmation.Show(owner);
}
void Forms::ShowAbout() {
  about.Show();
}

CopyForm* Forms::Copy() {
  return confirmation.Window();
}
AboutForm* Forms::About() {
  return about.Window();
}

}  // namespace tarvix
