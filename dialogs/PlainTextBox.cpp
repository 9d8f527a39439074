/*
 * Lets mime data through to QPlainTextEdit only when it has text; the insertion checks this itself
 * and does not rely on canInsertFromMimeData. Key presses that IsAltWithCharacter picks out go on
 * to the parent.
 */
#include "PlainTextBox.h"

#include <QKeyEvent>
#include <QMimeData>

#include "AltKeys.h"

namespace tarvix {

PlainTextBox::PlainTextBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

void PlainTextBox::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) {
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void PlainTextBox::keyPressEvent(QKeyEvent* event) {
  if (IsAltWithCharacter(*event)) {
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace tarvix
