#include "PlainTextBox.h"

#include <QMimeData>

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

}  // namespace tarvix
