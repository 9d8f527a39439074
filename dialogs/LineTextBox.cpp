/*
 * Ignores key presses that IsAltWithCharacter picks out, so they type nothing and Qt passes them
 * on to the parent widget.
 */
#include "LineTextBox.h"

#include <QKeyEvent>

#include "AltKeys.h"

namespace tarvix {

LineTextBox::LineTextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void LineTextBox::keyPressEvent(QKeyEvent* event) {
  if (IsAltWithCharacter(*event)) {
    event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace tarvix
