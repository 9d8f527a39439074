/*
 * Runs the message box builder: the form makes its controls from one table, and shows the chosen
 * box or copies it as Basic code. ReadSettings gathers the controls into a BuilderSettings, from
 * which Test computes a style value and Copy writes either a new statement in dialect_ or, once
 * ShowCall has loaded a call, that call in its own Basic. The constructor's steps depend on their
 * order, as later ones use the pointers that TakeControls stores. While filling_ is set, changes
 * to the controls do not count as edits.
 */
#include "TarvixForm.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QWhatsThis>
#include <algorithm>
#include <utility>

#include "ApplicationInfo.h"
#include "BuilderSettings.h"
#include "CallReader.h"
#include "CallWriter.h"
#include "CodeWindowPlace.h"
#include "FormAccessibility.h"
#include "FormGeometry.h"
#include "FormTable.h"
#include "Forms.h"
#include "PlatformServices.h"
#include "Statement.h"
#include "StyleTables.h"
#include "StyleValue.h"
#include "X11Desktop.h"

namespace tarvix {
namespace {

// In twips; at 15 to a pixel the client area is 451 by 286 pixels.
constexpr int kClientWidth = 6765;
constexpr int kClientHeight = 4290;
constexpr char kNoMessage[] = "You have not entered a message.";
constexpr char kNoHelpContext[] = "You need to enter a help context.";
// What's This of the help boxes where Copy writes LibreOffice Basic, which disables them.
constexpr char kNoHelpTaken[] =
    "LibreOffice Basic's MsgBox takes no help file and no help context, so Copy leaves both out.";
// What's This of a box that shows code of the program instead of a text, by argument.
constexpr char kKeptCode[] =
    "The %1 is code in your program, not a text that Tarvix can change: it is shown, and Copy "
    "writes it back, exactly as it stands.";

using enum ControlKind;

// Front to back.
constexpr ControlRow kControls[] = {
    {"HelpButton", CommandButton, nullptr, 5340, 3780, 1035, 375, "Help", 12, NoTopic},
    {"AboutButton", CommandButton, nullptr, 4080, 3780, 1035, 375, "About", 17, 999},
    {"CloseButton", CommandButton, nullptr, 2820, 3780, 1035, 375, "Close", 16, 999},
    {"CopyButton", CommandButton, nullptr, 300, 3780, 1035, 375, "Copy", 15, 1010},
    {"TestButton", CommandButton, nullptr, 1560, 3780, 1035, 375, "Test", 14, 1020},
    {"HelpContext", OneLineTextBox, nullptr, 5940, 2040, 675, 315, "0", 13, 800},
    {"FilePath", OneLineTextBox, nullptr, 1020, 2040, 4035, 315, "", 9, 700},
    {"DialogTitle", OneLineTextBox, nullptr, 1200, 1560, 5415, 315, "Dialog", 7, 500},
    {"Modal", DropDownList, nullptr, 4200, 1020, 2115, 315, nullptr, 3, 400},
    {"DefaultButton", DropDownList, nullptr, 4200, 600, 2115, 315, nullptr, 2, 300},
    {"ButtonSelect", DropDownList, nullptr, 4200, 180, 2115, 315, nullptr, 1, 200},
    {"MsgBoxTxt", MultiLineTextBox, nullptr, 120, 2520, 6495, 1095, "Your Dialog Message here.", 0,
     600},
    {"Frame1", Frame, nullptr, 360, 0, 2055, 1395, "Icon", 18, 100},
    {"IconSelection", HorizontalScrollBar, "Frame1", 180, 960, 1695, 255, nullptr, 19, 100},
    {"CurrentIcon", Image, "Frame1", 780, 300, 540, 540, nullptr, NoTabIndex, 100},
    {"Frame2", Frame, nullptr, 120, 3600, 6495, 675, nullptr, 20, NoTopic},
    {"Label6", Label, nullptr, 5280, 2100, 630, 195, "Context :", 11, 800},
    {"Label5", Label, nullptr, 240, 1620, 885, 195, "Dialog Title :", 10, 500},
    {"Label4", Label, nullptr, 240, 2100, 705, 195, "Help File :", 8, 700},
    {"Label3", Label, nullptr, 2760, 1080, 1335, 195, "Modal Selection :", 6, 400},
    {"Label2", Label, nullptr, 2760, 660, 1335, 195, "Default Selection :", 5, 300},
    {"Label1", Label, nullptr, 2760, 240, 1335, 195, "Button Selection :", 4, 200},
};

// What a screen reader says for each scroll position, the picture's meaning.
constexpr const char* kIconNames[] = {"Critical", "Question", "Exclamation", "Information",
                                      "No icon"};

// The number also indexes this form's FormControls, as BuildControls adds one control per row:
// Row("HelpButton") is 0 and Row("CopyButton") is 3. Code that goes through Row follows a moved
// row by itself.
consteval std::size_t Row(std::string_view name) {
  return RowNamed(kControls, name);
}

// Each box and list, and the label before it on the form.
constexpr std::pair<std::size_t, std::size_t> kLabelledControls[] = {
    {Row("Label1"), Row("ButtonSelect")}, {Row("Label2"), Row("DefaultButton")},
    {Row("Label3"), Row("Modal")},        {Row("Label4"), Row("FilePath")},
    {Row("Label5"), Row("DialogTitle")},  {Row("Label6"), Row("HelpContext")},
};
// The labels that size themselves to their texts.
constexpr std::size_t kFittedLabels[] = {Row("Label4"), Row("Label5"), Row("Label6")};

// The order must match kIconNames, since one scroll position selects from both. ImageList counts
// from 1, so Picture(2) is IconQuestion.xpm.
const QStringList kIconPictures{
    QStringLiteral(":/tarvix/pictures/IconCritical.xpm"),
    QStringLiteral(":/tarvix/pictures/IconQuestion.xpm"),
    QStringLiteral(":/tarvix/pictures/IconExclamation.xpm"),
    QStringLiteral(":/tarvix/pictures/IconInformation.xpm"),
    QStringLiteral(":/tarvix/pictures/IconBlank.xpm"),
};

// Each option's number becomes the entry's user data, which Choose searches and ReadSettings reads
// back through currentData(). QComboBox selects the first entry added to an empty list by itself,
// hence the reset at the end.
void FillList(QComboBox* list, std::span<const StyleOption> options) {
  list->clear();
  for (const StyleOption& option : options) {
    list->addItem(QString::fromUtf8(option.VisibleText.data(),
                                    static_cast<qsizetype>(option.VisibleText.size())),
                  option.ItemNumber);
  }
  // No entry is selected until the load handling picks the first.
  list->setCurrentIndex(-1);
}

// findData gives -1 for a value that no entry carries; the list then keeps the selection it had,
// which just after FillList is none.
void Choose(QComboBox* list, std::int32_t value) {
  const int index = list->findData(value);
  if (index >= 0) {
    list->setCurrentIndex(index);
  }
}

// The box shows kept code as it stands, read-only and, unlike an edit box, with the dialog's face
// colour behind it, as Windows shows a read-only box.
template <typename TextBox>
void ShowKept(TextBox* box, bool kept, const char* argument) {
  box->setReadOnly(kept);
  QPalette palette;
  if (kept) {
    palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  }
  // A default-constructed palette sets no colours of its own, so a box whose text is not kept
  // returns to the inherited ones, even if an earlier call had coloured it.
  box->setPalette(palette);
  const QString whatsThis =
      kept ? QString::fromUtf8(kKeptCode).arg(QLatin1String(argument)) : QString();
  box->setWhatsThis(whatsThis);
}

// Gives what a box displays for an argument. Kept() has to imply that Code holds a string, as it
// is dereferenced here.
QString ArgumentText(const ArgumentSource& source, const std::string& value) {
  return QString::fromStdString(source.Kept() ? *source.Code : value);
}

// A text that is code in the program, which only the read call's sources still hold.
void LeaveOutKept(const ArgumentSource& source, std::string& text) {
  if (source.Kept()) {
    text.clear();
  }
}

}  // namespace

// The steps lean on each other: BuildControls makes the widgets, TakeControls stores the pointers
// that SetUpIconControls, FormLoad and TrackEdits use, and FormLoad makes the first choices before
// TrackEdits connects the signals, so those choices are not edits. New statements are VB4 until
// SetDialect changes that.
TarvixForm::TarvixForm(BuilderRole role) : dialect_(Dialect::Vb4), iconList_(kIconPictures) {
  FormAccessibility::Install();
  setObjectName(QStringLiteral("Tarvix"));
  setWindowTitle(QStringLiteral("Tarvix"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowContextHelpButtonHint);
  setWindowIcon(QIcon(QStringLiteral(":/tarvix/pictures/Tarvix.xpm")));
  setFont(FormDefaultFont());
  setFixedSize(TwipsSize(kClientWidth, kClientHeight));
  const FormControls controls = BuildControls(this, kControls);
  LabelControls(controls);
  TakeControls(controls);
  SetUpIconControls();
  InstallHelp(controls);
  ConnectButtons(controls);
  if (role == BuilderRole::Tool) {
    X11Desktop::KeepOutOfTaskBar(this);
  }
  FormLoad();
  TrackEdits();
  msgBoxTxt_->setFocus();
}

// ControlAt gives null when a row's kind does not produce the class asked for, so a changed Kind
// in kControls needs the matching class here. The three lists stay without a selection until
// FormLoad.
void TarvixForm::TakeControls(const FormControls& controls) {
  msgBoxTxt_ = ControlAt<QPlainTextEdit>(controls, Row("MsgBoxTxt"));
  dialogTitle_ = ControlAt<QLineEdit>(controls, Row("DialogTitle"));
  filePath_ = ControlAt<QLineEdit>(controls, Row("FilePath"));
  helpContext_ = ControlAt<QLineEdit>(controls, Row("HelpContext"));
  buttonSelect_ = ControlAt<QComboBox>(controls, Row("ButtonSelect"));
  defaultButton_ = ControlAt<QComboBox>(controls, Row("DefaultButton"));
  modal_ = ControlAt<QComboBox>(controls, Row("Modal"));
  iconSelection_ = ControlAt<QScrollBar>(controls, Row("IconSelection"));
  currentIcon_ = ControlAt<QLabel>(controls, Row("CurrentIcon"));
  msgBoxTxt_->setAccessibleName(QStringLiteral("Message"));
  helpContext_->setAlignment(Qt::AlignRight);
  FillList(buttonSelect_, ButtonSetOptions());
  FillList(defaultButton_, DefaultButtonOptions());
  FillList(modal_, ModalityOptions());
}

void TarvixForm::LabelControls(const FormControls& controls) {
  // A buddy only relates a label to its control for screen readers: no caption has an access
  // key. The name is the caption without its colon; the message has no label of its own.
  for (const auto& [labelRow, controlRow] : kLabelledControls) {
    auto* label = ControlAt<QLabel>(controls, labelRow);
    QWidget* control = controls[controlRow];
    label->setBuddy(control);
    // Drops the colon and the space before it, so "Help File :" becomes "Help File". A caption in
    // kLabelledControls has to end in both, or a letter is lost.
    control->setAccessibleName(label->text().chopped(2));
  }
  for (const std::size_t row : kFittedLabels) {
    SizeToText(ControlAt<QLabel>(controls, row));
  }
}

void TarvixForm::SetUpIconControls() {
  iconSelection_->setRange(FirstIconPosition, LastIconPosition);
  iconSelection_->setSingleStep(1);
  iconSelection_->setPageStep(1);
  iconSelection_->setValue(FirstIconPosition);
  // The preview changes when the thumb is released, not while it is dragged.
  iconSelection_->setTracking(false);
  currentIcon_->setFrameShape(QFrame::Box);
  currentIcon_->setLineWidth(1);
  currentIcon_->setAlignment(Qt::AlignCenter);
  // Set directly, because valueChanged is connected only at the end of this method and the
  // setValue above updates no preview.
  currentIcon_->setPixmap(iconList_.Picture(1));
  SayChosenIcon();
  connect(iconSelection_, &QScrollBar::valueChanged, this, &TarvixForm::IconSelectionChange);
}

void TarvixForm::InstallHelp(const FormControls& controls) {
  for (QWidget* control : controls) {
    if (control->property("helpTopic").toInt() != NoTopic) {
      control->installEventFilter(this);
    }
  }
  // Shift+F1 enters What's This mode, as the caption's question mark does where it exists.
  auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
  connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
  // F1 is context help on Windows: the focused control's topic, without the click.
  auto* contextHelp = new QShortcut(QKeySequence::HelpContents, this);
  connect(contextHelp, &QShortcut::activated, this, &TarvixForm::ShowFocusedControlsTopic);
}

void TarvixForm::ConnectButtons(const FormControls& controls) {
  const std::pair<std::size_t, void (TarvixForm::*)()> clicks[] = {
      {Row("TestButton"), &TarvixForm::TestButtonClick},
      {Row("CopyButton"), &TarvixForm::CopyButtonClick},
      {Row("HelpButton"), &TarvixForm::HelpButtonClick},
      {Row("AboutButton"), &TarvixForm::AboutButtonClick},
      {Row("CloseButton"), &TarvixForm::CloseButtonClick},
  };
  for (const auto& [button, handler] : clicks) {
    connect(ControlAt<QPushButton>(controls, button), &QPushButton::clicked, this, handler);
  }
}

void TarvixForm::TrackEdits() {
  // An edit of a text that a variable of known value stood for writes the new text instead.
  const auto edited = [this](ArgumentSource ArgumentSources::*text) {
    // ShowCall writes to the same controls and fires the same signals; without this test it would
    // mark the form edited and drop the Code of texts with a known value.
    if (filling_) {
      return;
    }
    edited_ = true;
    // text points to the ArgumentSource member that the changed box shows, or is null for a
    // control handled without one, which only sets edited_. A source whose value is not known
    // keeps its Code.
    if (call_ != nullptr && text != nullptr && (call_->Sources.*text).ValueKnown) {
      (call_->Sources.*text).Code.reset();
    }
  };
  connect(msgBoxTxt_, &QPlainTextEdit::textChanged, this,
          [edited] { edited(&ArgumentSources::Message); });
  connect(dialogTitle_, &QLineEdit::textChanged, this,
          [edited] { edited(&ArgumentSources::Title); });
  connect(filePath_, &QLineEdit::textChanged, this,
          [edited] { edited(&ArgumentSources::HelpFile); });
  connect(helpContext_, &QLineEdit::textChanged, this, [edited] { edited(nullptr); });
  for (QComboBox* list : {buttonSelect_, defaultButton_, modal_}) {
    connect(list, &QComboBox::currentIndexChanged, this, [edited] { edited(nullptr); });
  }
  connect(iconSelection_, &QScrollBar::valueChanged, this, [edited] { edited(nullptr); });
  filling_ = false;
}

// Defined here, where ReadCall and CodeWindowPlace are complete types, as deleting the owned call_
// and codePlace_ requires.
TarvixForm::~TarvixForm() = default;

void TarvixForm::FormLoad() {
  CentreOnPrimaryScreen(this);
  ApplicationInfo::SetHelpFile(ApplicationInfo::DefaultHelpFile());
  FormAccessibility::DescribeFromHelpTopics(this);
  // Ties each scroll position to its style value. ReadSettings indexes iconValues_ with the raw
  // position, so it relies on this loop having run.
  for (const IconOption& icon : IconOptions()) {
    iconValues_[static_cast<std::size_t>(icon.Position)] = icon.Value;
  }
  iconSelection_->setValue(FirstIconPosition);
  buttonSelect_->setCurrentIndex(0);
  defaultButton_->setCurrentIndex(0);
  modal_->setCurrentIndex(0);
}

void TarvixForm::IconSelectionChange() {
  currentIcon_->setPixmap(iconList_.Picture(iconSelection_->value()));
  SayChosenIcon();
}

void TarvixForm::SayChosenIcon() {
  // Names count from FirstIconPosition, so that position reads "Critical". The range set in
  // SetUpIconControls must not span more than the five names, or the index leaves the array.
  const QString icon = QString::fromUtf8(kIconNames[iconSelection_->value() - FirstIconPosition]);
  currentIcon_->setAccessibleName(icon);
  iconSelection_->setAccessibleName(QStringLiteral("Icon: ") + icon);
}

// Takes the boxes as they stand, so for kept code the text fields hold code instead of a text, and
// CopyCall has to empty them afterwards.
BuilderSettings TarvixForm::ReadSettings() const {
  BuilderSettings settings;
  // The text box ends its lines with LF; the record wants the CR LF of a Windows text box.
  settings.MessageText =
      msgBoxTxt_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
  settings.TitleText = dialogTitle_->text().toStdString();
  settings.HelpFileText = filePath_->text().toStdString();
  settings.HelpContextText = helpContext_->text().toStdString();
  settings.IconStyle = iconValues_[static_cast<std::size_t>(iconSelection_->value())];
  // A list with no selection has an invalid currentData(), which toInt turns into 0.
  settings.ButtonsStyle = buttonSelect_->currentData().toInt();
  settings.DefaultButtonStyle = defaultButton_->currentData().toInt();
  settings.ModalityStyle = modal_->currentData().toInt();
  return settings;
}

// Changes the Basic of new statements. With a call loaded, WrittenBasic still answers with the
// call's own language, so the help boxes stay enabled or disabled as they were.
void TarvixForm::SetDialect(Dialect dialect) {
  if (dialect == dialect_) {
    return;
  }
  dialect_ = dialect;
  ShowHelpBoxes();
  FormAccessibility::Redescribe(this);
}

Dialect TarvixForm::WrittenBasic() const {
  return call_ != nullptr ? call_->Language : dialect_;
}

bool TarvixForm::TakesHelp() const {
  return WrittenBasic() != Dialect::LibreOffice;
}

// The form's own help boxes stand for arguments that LibreOffice Basic's MsgBox lacks, so there
// they are disabled, as a departure from the form; What's This on them still says why.
void TarvixForm::ShowHelpBoxes() {
  // ShowKept goes first because it sets or clears the What's This of filePath_, which the loop
  // then replaces where help is not taken. helpContext_ does not go through ShowKept, so its text
  // is cleared separately.
  ShowKept(filePath_, call_ != nullptr && call_->Sources.HelpFile.Kept(), "help file");
  helpContext_->setWhatsThis(QString());
  for (QLineEdit* box : {filePath_, helpContext_}) {
    box->setEnabled(TakesHelp());
    if (!TakesHelp()) {
      box->setWhatsThis(QString::fromUtf8(kNoHelpTaken));
    }
  }
}

// Replaces what the form showed and stores its own copy of the call. That copy must be in call_
// before ShowHelpBoxes, which reads the language and the help file's source from there. filling_
// stays set until the last control is written, so the form starts out unedited.
void TarvixForm::ShowCall(const ReadCall& call) {
  filling_ = true;
  // A place set for what the form showed before is dropped, so CopyInto has to be called after
  // ShowCall, not before it.
  codePlace_.reset();
  call_ = std::make_unique<ReadCall>(call);
  const BuilderSettings& settings = call.Settings;
  const ArgumentSources& sources = call.Sources;
  // The text box breaks its lines at LF; kept code may end its continued lines as it likes.
  msgBoxTxt_->setPlainText(ArgumentText(sources.Message, settings.MessageText)
                               .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                               .replace(QLatin1Char('\r'), QLatin1Char('\n')));
  dialogTitle_->setText(ArgumentText(sources.Title, settings.TitleText));
  filePath_->setText(ArgumentText(sources.HelpFile, settings.HelpFileText));
  helpContext_->setText(QString::fromStdString(settings.HelpContextText));
  ShowKept(msgBoxTxt_, sources.Message.Kept(), "message");
  ShowKept(dialogTitle_, sources.Title.Kept(), "title");
  ShowHelpBoxes();
  FormAccessibility::Redescribe(this);
  // Moving the scroll bar runs IconSelectionChange, which updates picture and name. A style value
  // that matches no option leaves the bar where it was.
  for (const IconOption& icon : IconOptions()) {
    if (icon.Value == settings.IconStyle) {
      iconSelection_->setValue(icon.Position);
    }
  }
  Choose(buttonSelect_, settings.ButtonsStyle);
  // VB4's list lacks the fourth default button, which a VB6 call may choose.
  const std::span<const StyleOption> vb4Defaults = DefaultButtonOptions();
  const bool vb4Default = std::ranges::find(vb4Defaults, settings.DefaultButtonStyle,
                                            &StyleOption::ItemNumber) != vb4Defaults.end();
  // VB6's list also serves a call of another Basic whose default button is missing from VB4's
  // list, so that Choose can find it. Refilling clears the selection, so Choose must come after.
  FillList(defaultButton_,
           DefaultButtonOptions(call.Language == Dialect::Vb6 || !vb4Default ? Dialect::Vb6
                                                                             : Dialect::Vb4));
  Choose(defaultButton_, settings.DefaultButtonStyle);
  Choose(modal_, settings.ModalityStyle);
  filling_ = false;
  edited_ = false;
}

// Takes ownership and drops an earlier place. With null, copies go to the clipboard alone.
void TarvixForm::CopyInto(std::unique_ptr<CodeWindowPlace> place) {
  codePlace_ = std::move(place);
}

void TarvixForm::Notify(const QString& sentence) {
  PlatformServices::Current().ShowMessage(this, sentence, NoticeStyle, ApplicationInfo::Title());
}

void TarvixForm::TestButtonClick() {
  BuilderSettings settings = ReadSettings();
  // The box as the Basic's own MsgBox shows it, which may give another default button.
  settings.DefaultButtonStyle =
      DefaultButtonGiven(WrittenBasic(), settings.ButtonsStyle, settings.DefaultButtonStyle);
  const StyleValueResult style = ComputeStyleValue(settings);
  // Passes the box's own text, not settings.MessageText, so its lines end in LF. Kept code appears
  // as its source text, not evaluated.
  PlatformServices::Current().ShowMessage(this, msgBoxTxt_->toPlainText(), style.Value,
                                          dialogTitle_->text());
}

void TarvixForm::CopyButtonClick() {
  if (call_ != nullptr) {
    CopyCall();
    return;
  }
  const StatementResult result = BuildMsgBoxStatement(ReadSettings(), dialect_);
  if (result.Outcome == StatementOutcome::EmptyMessage) {
    Notify(QString::fromUtf8(kNoMessage));
    return;
  }
  // Unlike an empty message, a missing help context only brings a notice; the statement is copied
  // all the same.
  if (result.HelpContextMissing) {
    Notify(QString::fromUtf8(kNoHelpContext));
  }
  PlatformServices::Current().SetClipboardText(QString::fromStdString(result.StatementText));
  if (codePlace_) {
    codePlace_->Put(result.StatementText);
  }
  edited_ = false;
  emit Copied({result.StatementText, dialect_, CallForm::Statement});
  Forms::ShowCopy(this);
}

void TarvixForm::CopyCall() {
  // Works on a copy, so call_ and the Code in its sources stay unchanged whether the call is
  // written or refused.
  ReadCall call = *call_;
  // No control shows VB6's flags, so the call keeps its own.
  const std::int32_t flags = call.Settings.FlagsStyle;
  call.Settings = ReadSettings();
  call.Settings.FlagsStyle = flags;
  // ReadSettings took the displayed code for these texts. Emptied, they cannot pass for literal
  // text, and call.Sources still holds the code.
  LeaveOutKept(call.Sources.Message, call.Settings.MessageText);
  LeaveOutKept(call.Sources.Title, call.Settings.TitleText);
  LeaveOutKept(call.Sources.HelpFile, call.Settings.HelpFileText);
  // The call stands in code of its own Basic, whatever the requester writes new statements in.
  const WrittenCall written = WriteMsgBoxCall(call, call.Language);
  if (!written.Text) {
    // The refusal completes the sentence, so it has to read on from "The call". Nothing has been
    // copied at this point, and edited_ keeps its value.
    Notify(
        QStringLiteral("The call %1.").arg(QString::fromStdString(written.Refusal.value_or(""))));
    return;
  }
  // A help file shown as kept code counts as filled too. LibreOffice Basic takes neither argument,
  // so no context can be missing there.
  if (TakesHelp() && !filePath_->text().isEmpty() && helpContext_->text().isEmpty()) {
    Notify(QString::fromUtf8(kNoHelpContext));
  }
  PlatformServices::Current().SetClipboardText(QString::fromStdString(*written.Text));
  if (codePlace_) {
    codePlace_->Put(*written.Text);
  }
  edited_ = false;
  emit Copied({*written.Text, call.Language, call.Form});
  Forms::ShowCopy(this);
}

void TarvixForm::HelpButtonClick() {
  // Opens DefaultHelpFile() whatever file SetHelpFile was last given, whereas F1 goes through
  // HelpFile().
  PlatformServices::Current().ShowHelpContents(ApplicationInfo::DefaultHelpFile(), this);
}

void TarvixForm::AboutButtonClick() {
  Forms::ShowAbout();
}

void TarvixForm::CloseButtonClick() {
  close();
}

void TarvixForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  X11Desktop::MarkAsFixedDialog(this);
}

// Tries the focused control's own What's This text, then its help topic, then the help file's
// contents. CopyButton without such a text gives topic 1010; HelpButton has NoTopic and gives the
// contents. So does a form with no focused control, which returns before the last call uses the
// pointer.
void TarvixForm::ShowFocusedControlsTopic() {
  QWidget* focused = focusWidget();
  if (focused != nullptr && !focused->whatsThis().isEmpty()) {
    QWhatsThis::showText(focused->mapToGlobal(focused->rect().center()), focused->whatsThis(),
                         focused);
    return;
  }
  const int topic = focused == nullptr ? NoTopic : focused->property("helpTopic").toInt();
  if (topic == NoTopic) {
    PlatformServices::Current().ShowHelpContents(ApplicationInfo::HelpFile(), this);
    return;
  }
  PlatformServices::Current().ShowHelpTopic(ApplicationInfo::HelpFile(), topic,
                                            focused->mapToGlobal(focused->rect().center()));
}

bool TarvixForm::eventFilter(QObject* watched, QEvent* event) {
  // What's This mode asks here whether the control has help. InstallHelp puts the filter only on
  // controls with a topic, so the answer is yes.
  if (event->type() == QEvent::QueryWhatsThis) {
    return true;
  }
  if (event->type() == QEvent::WhatsThis) {
    const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    // A box that shows code says so instead of what the box is for.
    auto* control = static_cast<QWidget*>(watched);
    if (!control->whatsThis().isEmpty()) {
      QWhatsThis::showText(at, control->whatsThis(), control);
      return true;
    }
    const int topic = watched->property("helpTopic").toInt();
    PlatformServices::Current().ShowHelpTopic(ApplicationInfo::HelpFile(), topic, at);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tarvix
