#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "FormTable.h"
#include "ImageList.h"
#include "StatementRequester.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

namespace tarvix {

class CodeWindowPlace;
struct BuilderSettings;
struct ReadCall;
enum class Dialect;

/// Where the builder stands among the desktop's windows.
enum class BuilderRole {
  /// Opened for a development environment, by its add-in: a tool of that environment's, kept out
  /// of the task bar as the form has it.
  Tool,
  /// The program's own start (`tarvix --builder`, the menu entry): the application's main window,
  /// in the task bar, where it can be found again behind other windows.
  MainWindow,
};

/// The builder dialog: the developer composes one message box here, tries it with "Test" and
/// puts its `MsgBox` statement on the clipboard with "Copy".
class TarvixForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form: builds the controls, then runs the load handling. Show it through the
  /// program's `BuilderController`, which keeps it the only one.
  explicit TarvixForm(BuilderRole role);
  ~TarvixForm() override;

  /// The choices as the controls hold them now, line breaks as CR LF.
  BuilderSettings ReadSettings() const;
  /// The Basic that "Copy" writes for a new statement; VB4 until a show request names another.
  /// The help boxes are disabled where Copy writes LibreOffice Basic.
  void SetDialect(Dialect dialect);
  /// Sets the controls from `call`, which Copy then writes back in its own Basic and form, until
  /// the form is closed or another call fills it. A text that is code is shown as it stands,
  /// read-only.
  void ShowCall(const ReadCall& call);
  /// The form shows a call, which Copy writes back, rather than a new statement.
  bool ShowsCall() const { return call_ != nullptr; }
  /// From now on Copy also writes into a code window, at `place`, until the form is closed,
  /// another place is given or a call fills the form. The place is the one that the call the
  /// form shows, or the new statement, goes into.
  void CopyInto(std::unique_ptr<CodeWindowPlace> place);
  /// Something changed in the controls since the form was loaded, filled from a call or copied.
  bool HoldsEdits() const { return edited_; }
  /// Shows one sentence in the program's notice box, over the form.
  void Notify(const QString& sentence);

 signals:
  /// Copy has put `statement` on the clipboard.
  void Copied(const CopiedStatement& statement);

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
  void TrackEdits();
  void FormLoad();
  /// The Basic that Copy writes: the call's own, else the dialect asked for.
  Dialect WrittenBasic() const;
  /// Whether that Basic's MsgBox takes a help file and context.
  bool TakesHelp() const;
  void ShowHelpBoxes();
  void IconSelectionChange();
  /// Names the picture and the scroll bar after the icon chosen, for screen readers.
  void SayChosenIcon();
  void TestButtonClick();
  void CopyButtonClick();
  void CopyCall();
  void HelpButtonClick();
  void AboutButtonClick();
  void CloseButtonClick();
  void ShowFocusedControlsTopic();

  Dialect dialect_;
  /// The call the form was filled from, with the sources of its texts; none for a new statement.
  std::unique_ptr<ReadCall> call_;
  /// Where Copy writes besides the clipboard; none for the clipboard alone.
  std::unique_ptr<CodeWindowPlace> codePlace_;
  bool edited_ = false;
  /// The form itself is setting the controls, which is no edit.
  bool filling_ = true;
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
