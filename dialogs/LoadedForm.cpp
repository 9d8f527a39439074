#include "LoadedForm.h"

#include <QApplication>

#include "ForeignDestroyWatch.h"

namespace tarvix {
namespace {

void Restore(QWidget* window) {
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

void Activate(QWidget* window) {
  window->raise();
  window->activateWindow();
}

}  // namespace

bool LoadedWindow::ActivateModalInstead(QWidget* loaded) {
  // Raising a form above the program's modal box would leave a form that takes no input over the
  // one that does. The box belongs to a form, which comes back with it, beneath it.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) {
    return false;
  }
  if (loaded != nullptr) {
    Restore(loaded);
  }
  Activate(modal);
  return true;
}

void LoadedWindow::ShowLoaded(QWidget* made) {
  made->setAttribute(Qt::WA_DeleteOnClose);
  ForeignDestroyWatch::Watch(made);
  made->show();
}

void LoadedWindow::RestoreAndActivate(QWidget* open) {
  Restore(open);
  Activate(open);
}

}  // namespace tarvix
