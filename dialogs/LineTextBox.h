#pragma once

#include <QLineEdit>

namespace tarvix {

/// The one-line text box of the forms: Alt with a letter types nothing, as on Windows.
class LineTextBox : public QLineEdit {
  Q_OBJECT

 public:
  LineTextBox(const QString& text, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarvix
