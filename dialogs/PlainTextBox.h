#pragma once

#include <QPlainTextEdit>

class QMimeData;

namespace tarvix {

/// The several-line text box of the forms.
///
/// Pasting takes only text. An X11 selection that nobody owns, or whose owner offers no text,
/// reaches the box as mime data without formats, on which Qt 6.4's own paste dereferences a null
/// pointer; here such a paste does nothing. Alt with a letter types nothing, as on Windows.
class PlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  PlainTextBox(const QString& text, QWidget* parent);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarvix
