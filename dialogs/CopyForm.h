#pragma once

#include <QWidget>

namespace tarvix {

/// The confirmation "Copied to Clipboard." that the builder shows after "Copy".
class CopyForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form; show it with `Forms::ShowCopy()`.
  CopyForm();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormLoad();
};

}  // namespace tarvix
