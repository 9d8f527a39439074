#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "FormTable.h"
#include "ImageList.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

namespace tarvix {

struct BuilderSettings;
enum class Dialect;

/// The builder dialog: the developer composes one message box here, tries it with "Test" and
/// puts its `MsgBox` statement on the clipboard with "Copy".
class TarvixForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form: builds the controls, then runs the load handling. Show it through the
  /// program's `BuilderController`, which keeps it the only one.
  TarvixForm();
  ~TarvixForm() override;

  /// The choices as the controls hold them now, line breaks as CR LF.
  BuilderSettings ReadSettings() const;
  /// The Basic that "Copy" writes; VB4 until a show request names another.
  void SetDialect(Dialect dialect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// The steps of loading the controls that the form's table made, in the order they run.
  void LabelControls(const FormControls& controls);
  void TakeControls(const FormControls& controls);
  void SetUpIconControls();
  void InstallHelp(const FormControls& controls);
  void ConnectButtons(const FormControls& controls);
  void FormLoad();
  void IconSelectionChange();
  /// Names the picture and the scroll bar after the icon chosen, for screen readers.
  void SayChosenIcon();
  void TestButtonClick();
  void CopyButtonClick();
  void HelpButtonClick();
  void AboutButtonClick();
  void CloseButtonClick();
  void ShowFocusedControlsTopic();

  Dialect dialect_;
  /// The icon's style value by scroll position, 1 to 5; filled at load.
  std::array<std::int16_t, 6> iconValues_{};
  ImageList iconList_;
  QPlainTextEdit* msgBoxTxt_;
  QLineEdit* dialogTitle_;
  QLineEdit* filePath_;
  QLineEdit* helpContext_;
  QComboBox* buttonSelect_;
  QComboBox* defaultButton_;
  QComboBox* modal_;
  QScrollBar* iconSelection_;
  QLabel* currentIcon_;
};

}  // namespace tarvix
