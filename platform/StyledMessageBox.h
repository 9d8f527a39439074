#pragma once

#include <QMessageBox>
#include <QPointer>
#include <vector>

namespace tarvix {

/// A message box laid out as Windows lays out the box of a style number: icon, buttons in
/// Windows order, default button, Esc only where Windows allows it, and "system modal" on top.
class StyledMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  /// `owner` is the only window the box blocks, named to the window system as the box's owner but
  /// not its Qt parent, so that the box never goes with it; an empty title stays empty.
  StyledMessageBox(QWidget* owner, const QString& message, int style, const QString& title);

  /// The Windows numbers of the buttons, left to right.
  const std::vector<int>& WindowsButtons() const { return windowsButtons_; }
  /// The Windows number of a button of this box, or 0.
  int WindowsNumberOf(const QAbstractButton* button) const;
  /// Runs the box and returns the Windows number of the button pressed.
  int ExecWindowsButton();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  std::vector<int> windowsButtons_;
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace tarvix
