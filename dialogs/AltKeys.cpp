/*
 * Classifies a key event from its modifiers and text alone; empty text is rejected before its
 * first character is read.
 */
#include "AltKeys.h"

#include <QKeyEvent>

namespace tarvix {

bool IsAltWithCharacter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
         !event.text().isEmpty() && event.text().at(0).isPrint();
}

}  // namespace tarvix
