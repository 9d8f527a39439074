/*
 * Ties a window to its owner's native top-level window.
 */
#include "WindowOwner.h"

#include <QWidget>
#include <QWindow>

namespace tarvix {

void WindowOwner::Hint(QWidget* window, const QWidget* owner) {
  QWindow* ownerWindow = owner == nullptr ? nullptr : owner->window()->windowHandle();
  if (ownerWindow == nullptr) {
    return;
  }
  // Creates the native window, as windowHandle() may be null before.
  window->winId();
  window->windowHandle()->setTransientParent(ownerWindow);
}

}  // namespace tarvix
