/*
 * Opens the builder form on MsgBox statements and checks what its controls show, what Copy writes,
 * what Test displays and which notices appear. A request goes in through TestBuilder().Show,
 * posted events are then delivered to finish the work it left, and the form is read by its
 * controls' object names. The fixture's services_ stands in for message boxes, clipboard and help
 * and records each use, so tests compare those records and clear them between steps. Groups of
 * like cases are tables whose rows become separate tests on the shared fixture.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWhatsThis>

#include "BuilderSettings.h"
#include "CallReader.h"
#include "Dialect.h"
#include "FakeServices.h"
#include "TestBuilder.h"

// A failed comparison shows the text.
static void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace tarvix {
namespace {

// Must equal the text of a builder that no call has filled. The tests use it to tell the builder's
// own contents from a call's, both in the message box and at the start of a copied statement.
constexpr char kInitialMessage[] = "Your Dialog Message here.";
constexpr char kHoldsEdits[] =
    "The builder holds changes that have not been copied, so it was not filled from the call.";
// The statement gives no value for sName or sTitle, so message and title can only be kept as
// source code, while the style is a known constant. That makes it the shared example for boxes
// that hold code instead of text.
constexpr char kKeptMessage[] = R"(MsgBox "File " & sName, vbQuestion, sTitle)";

// Names a case's test after it, in the letters and digits that a test's name may hold.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // GoogleTest needs names that are unique within a suite, so two rows must differ in more than
  // punctuation: "CR LF in the source" becomes CR_LF_in_the_source, and "CR-LF in the source"
  // would become the same.
  std::string name = info.param.Name;
  for (char& c : name) {
    // std::isalnum is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

// The builder as a requester opens it on a call: through the one show request, with what the
// request leaves to be done once it has its answer (notices, a call waiting for a box) done.
class BuilderCallTest : public FormsFixture {
 public:
  // The Basic of new statements is the program's, which outlives a test.
  void TearDown() override {
    TestBuilder().Show({Dialect::Vb4});
    FormsFixture::TearDown();
  }

  // Returns with the form already filled or the notice already recorded, because the posted events
  // are delivered before the form is looked up. A test that must see the state between the
  // request's answer and that later work calls Show and Delivered itself.
  TarvixForm* OpenOn(const std::string& statement, std::optional<Dialect> language = {}) {
    TestBuilder().Show({language, statement});
    Delivered();
    return Form();
  }

  static TarvixForm* Form() { return TestBuilder().Form(); }
  // Handles the events already posted to this thread's objects at once, without running an event
  // loop.
  static void Delivered() { QCoreApplication::sendPostedEvents(); }

  // These accessors are public because the lambdas in the case tables are not members of the
  // fixture and work through a BuilderCallTest reference.
  QPlainTextEdit* MessageBox() { return Child<QPlainTextEdit>(Form(), "MsgBoxTxt"); }
  QLineEdit* Box(const char* name) { return Child<QLineEdit>(Form(), name); }
  QComboBox* List(const char* name) { return Child<QComboBox>(Form(), name); }
  QScrollBar* Icon() { return Child<QScrollBar>(Form(), "IconSelection"); }
  void Click(const char* button) { Child<QPushButton>(Form(), button)->click(); }

  // What Copy put on the clipboard, with no notice on the way.
  QString Copied() {
    // The count before the click tells a new text from an earlier one. If Copy adds no text, or
    // more than one, the result is a null QString, which fails the comparison with the expected
    // statement.
    const std::size_t before = services_.ClipboardTexts.size();
    Click("CopyButton");
    // A message left over from an earlier step fails this too, so callers clear services_.Messages
    // first. The streamed front() is evaluated only when the check fails, that is when there is a
    // first message.
    EXPECT_TRUE(services_.Messages.empty()) << services_.Messages.front().Text.toStdString();
    return services_.ClipboardTexts.size() == before + 1 ? services_.ClipboardTexts.back()
                                                         : QString();
  }
  // Gives the table lambdas, which stand outside the class, access to the recorded messages and
  // clipboard texts.
  FakeServices& Services() { return services_; }
};

struct ControlsCase {
  const char* Name;
  const char* Statement;
  const char* Message;
  const char* Title;
  const char* HelpFile;
  const char* Context;
  // Position on the icon scroll bar, not the style value: the rows pair 1 with vbCritical, 2 with
  // vbQuestion, 3 with 48, 4 with vbInformation and 5 with a style that has no icon.
  int IconPosition;
  const char* Buttons;
  const char* DefaultButton;
  const char* Modality;

  friend void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.Name; }
};

// BuilderCallTest also serves plain TEST_F tests, so the parameter comes in through
// WithParamInterface instead of the base fixture.
class CallControls : public BuilderCallTest, public testing::WithParamInterface<ControlsCase> {};

TEST_P(CallControls, ShowWhatTheCallSays) {
  const ControlsCase& c = GetParam();
  ASSERT_NE(OpenOn(c.Statement), nullptr);
  EXPECT_TRUE(services_.Messages.empty()) << services_.Messages.front().Text.toStdString();
  EXPECT_EQ(MessageBox()->toPlainText(), c.Message);
  EXPECT_EQ(Box("DialogTitle")->text(), c.Title);
  EXPECT_EQ(Box("FilePath")->text(), c.HelpFile);
  EXPECT_EQ(Box("HelpContext")->text(), c.Context);
  EXPECT_EQ(Icon()->value(), c.IconPosition);
  EXPECT_EQ(List("ButtonSelect")->currentText(), c.Buttons);
  EXPECT_EQ(List("DefaultButton")->currentText(), c.DefaultButton);
  EXPECT_EQ(List("Modal")->currentText(), c.Modality);
  // The record holds the line breaks as a Windows text box does.
  EXPECT_EQ(QString::fromStdString(Form()->ReadSettings().MessageText),
            QString::fromUtf8(c.Message).replace("\n", "\r\n"));
  for (QWidget* box :
       {static_cast<QWidget*>(MessageBox()), static_cast<QWidget*>(Box("DialogTitle"))}) {
    // A What's This text of its own marks a box that holds code. Here both arguments were read as
    // plain text, so neither box may have one.
    EXPECT_TRUE(box->whatsThis().isEmpty()) << box->objectName().toStdString();
  }
  // In LibreOffice Basic the help file box says instead that the call takes none.
  EXPECT_FALSE(Box("FilePath")->whatsThis().contains("code in your program"));
  EXPECT_FALSE(MessageBox()->isReadOnly());
  // Filling the controls from a call must not count as the user's edit, or the next call would be
  // refused.
  EXPECT_FALSE(Form()->HoldsEdits());
}

// Styles may be given as names or numbers: 48 + 3 + 512 splits into icon 48 (position 3), buttons
// 3 (Yes / No / Cancel) and 512 (third button). A lone Chr(13) and the pair Chr(13) + Chr(10) both
// show as one line break, "\n" in the control and "\r\n" in the settings record.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallControls,
    testing::Values(
        ControlsCase{
            "builder statement with a line break",
            R"(MsgBox "First"+chr( 13)+"Second" , vbQuestion+vbYesNo+vbDefaultButton2 , "Save")",
            "First\nSecond", "Save", "", "", 2, "Yes / No", "Second Button", "Application Modal"},
        ControlsCase{
            "help file and context, system modal",
            R"(MsgBox "Cannot save.", vbInformation + vbOKCancel + vbSystemModal, "Disk", "APP.HLP", IDH_SAVE)",
            "Cannot save.", "Disk", "APP.HLP", "IDH_SAVE", 4, "OK / Cancel", "First Button",
            "System Modal"},
        ControlsCase{"function form of numbers",
                     R"(Answer = MsgBox("Go on?", 48 + 3 + 512, "Ask"))", "Go on?", "Ask", "", "",
                     3, "Yes / No / Cancel", "Third Button", "Application Modal"},
        ControlsCase{"CR LF in the source", R"(MsgBox "a" + Chr(13) + Chr(10) + "b", 0, "T")",
                     "a\nb", "T", "", "", 5, "OK Only", "First Button", "Application Modal"},
        ControlsCase{"VB6's fourth default button",
                     R"(MsgBox "Four", vbCritical + vbAbortRetryIgnore + vbDefaultButton4, "T")",
                     "Four", "T", "", "", 1, "Abort / Retry / Ignore", "Fourth Button",
                     "Application Modal"},
        ControlsCase{"LibreOffice's constants",
                     R"(MsgBox "Hi", MB_ICONINFORMATION + MB_RETRYCANCEL + MB_DEFBUTTON2, "LO")",
                     "Hi", "LO", "", "", 4, "Retry / Cancel", "Second Button",
                     "Application Modal"}),
    CaseName<ControlsCase>);

TEST_F(BuilderCallTest, KeptCodeIsShownReadOnlyAndSaysWhatItIs) {
  ASSERT_NE(OpenOn(kKeptMessage), nullptr);
  EXPECT_EQ(MessageBox()->toPlainText(), R"("File " & sName)");
  EXPECT_EQ(Box("DialogTitle")->text(), "sTitle");
  EXPECT_TRUE(MessageBox()->isReadOnly());
  EXPECT_TRUE(Box("DialogTitle")->isReadOnly());
  EXPECT_FALSE(Box("FilePath")->isReadOnly());
  // Painting the text area in the window's background colour shows the user that the box can't be
  // edited. The next call has to undo this together with the read-only state.
  EXPECT_EQ(MessageBox()->palette().color(QPalette::Base),
            MessageBox()->palette().color(QPalette::Window));
  const struct {
    QWidget* Box;
    const char* Argument;
  } kept[] = {{MessageBox(), "message"}, {Box("DialogTitle"), "title"}};
  for (const auto& [box, argument] : kept) {
    const QString whatsThis = box->whatsThis();
    EXPECT_TRUE(
        whatsThis.startsWith(QStringLiteral("The %1 is code in your program").arg(argument)))
        << whatsThis.toStdString();
    EXPECT_TRUE(whatsThis.contains("as it stands")) << whatsThis.toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
              whatsThis);
    // What's This shows the box's own text, not the help file's topic of the message.
    QWidget* target = box == MessageBox() ? MessageBox()->viewport() : box;
    // QPlainTextEdit is a scroll area that gets positioned events through its viewport, so the
    // event goes there for the message and to the line edit itself for the title.
    QHelpEvent click(QEvent::WhatsThis, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(target, &click);
    EXPECT_TRUE(services_.HelpTopics.empty()) << argument;
    // Closes the What's This popup so that it isn't still open when the next box is tried.
    QWhatsThis::hideText();
  }
  EXPECT_TRUE(Box("FilePath")->whatsThis().isEmpty());
  Form()->activateWindow();
  // A widget gets the keyboard focus only in an active window, so F1 is sent after the activation
  // has been confirmed. F1 is a second way to the help topic and must not reach it either.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
  MessageBox()->setFocus();
  QTest::keyClick(MessageBox(), Qt::Key_F1);
  EXPECT_TRUE(services_.HelpTopics.empty());
  QWhatsThis::hideText();
}

// The variables have no value in the builder, so the test box shows their source text. The style
// is still computed: vbQuestion is 32, and OK alone and the first default button add 0.
TEST_F(BuilderCallTest, TestShowsKeptCodeInPlaceOfItsText) {
  ASSERT_NE(OpenOn(kKeptMessage), nullptr);
  Click("TestButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text, R"("File " & sName)");
  EXPECT_EQ(services_.Messages[0].Title, "sTitle");
  EXPECT_EQ(services_.Messages[0].Style, 32);
}

// Both calls go to one form, so all that marked the boxes as code must be taken back: the What's
// This text, the accessible description, the read-only state and the background. The second call
// is let in because the first left no edits.
TEST_F(BuilderCallTest, AnotherCallMakesTheKeptBoxesTextsAgain) {
  ASSERT_NE(OpenOn(kKeptMessage), nullptr);
  ASSERT_NE(OpenOn(R"(MsgBox "Plain", vbCritical, "Dialog")"), nullptr);
  EXPECT_EQ(MessageBox()->toPlainText(), "Plain");
  for (QWidget* box :
       {static_cast<QWidget*>(MessageBox()), static_cast<QWidget*>(Box("DialogTitle"))}) {
    EXPECT_TRUE(box->whatsThis().isEmpty()) << box->objectName().toStdString();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(box)
                     ->text(QAccessible::Description)
                     .contains("code in your program"));
  }
  EXPECT_FALSE(MessageBox()->isReadOnly());
  EXPECT_FALSE(Box("DialogTitle")->isReadOnly());
  EXPECT_NE(MessageBox()->palette().color(QPalette::Base),
            MessageBox()->palette().color(QPalette::Window));
}

struct CopyCase {
  const char* Name;
  const char* Statement;
  // The Basic named by the request, or nullopt for none. The rows show that it doesn't decide the
  // copied constants: an MB_ call comes back with MB_ names even for a VB6 requester.
  std::optional<Dialect> Requester;
  /// The icon's scroll position chosen before Copy; 0 keeps the call's.
  int IconPosition;
  const char* Copied;

  friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }
};

class CallCopy : public BuilderCallTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CallCopy, WritesTheCallBackInItsOwnBasicAndForm) {
  const CopyCase& c = GetParam();
  ASSERT_NE(OpenOn(c.Statement, c.Requester), nullptr);
  if (c.IconPosition != 0) {
    // Moving the scroll bar is an edit, so the later HoldsEdits check also shows that Copy clears
    // that state.
    Icon()->setValue(c.IconPosition);
  }
  EXPECT_EQ(Copied(), c.Copied);
  ASSERT_NE(Forms::Copy(), nullptr);
  EXPECT_FALSE(Form()->HoldsEdits());
}

// Copy rebuilds the statement instead of returning the source. Arguments are joined by " , ", the
// icon comes before the buttons (MB_YESNO + MB_ICONQUESTION turns into MB_ICONQUESTION+MB_YESNO),
// and "x =" is dropped while the parentheses stay. Only kept expressions hold their own spacing,
// such as the two blanks before sName.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallCopy,
    testing::Values(
        CopyCase{"kept code byte for byte", R"(MsgBox "File " &  sName, vbQuestion, sTitle)",
                 std::nullopt, 0, R"(MsgBox "File " &  sName , vbQuestion , sTitle)"},
        CopyCase{"LibreOffice function form for a VB6 requester",
                 R"(x = MsgBox("Go?", MB_YESNO + MB_ICONQUESTION, "T"))", Dialect::Vb6, 0,
                 R"(MsgBox("Go?" , MB_ICONQUESTION+MB_YESNO , "T"))"},
        CopyCase{"VB4 help arguments for a LibreOffice requester",
                 R"(MsgBox "Cannot save.", vbCritical, "Disk", "APP.HLP", IDH_SAVE)",
                 Dialect::LibreOffice, 0,
                 R"(MsgBox "Cannot save." , vbCritical , "Disk" , "APP.HLP" , IDH_SAVE)"},
        CopyCase{"VB6 flag of a qualified call",
                 R"(VBA.MsgBox "Go on?", vbQuestion + vbMsgBoxSetForeground, "T")", std::nullopt, 0,
                 R"(VBA.MsgBox "Go on?" , vbQuestion+vbMsgBoxSetForeground , "T")"},
        CopyCase{"an icon chosen in the builder", R"(MsgBox "x", MB_ICONSTOP, "T")", std::nullopt,
                 4, R"(MsgBox "x" , MB_ICONINFORMATION , "T")"}),
    CaseName<CopyCase>);

struct CallBasicCase {
  const char* Name;
  const char* Statement;
  std::optional<Dialect> Requester;
  /// Whether the help boxes take input: they do where the call's own Basic takes help.
  bool HelpBoxesEnabled;
  // The style handed to the message box by Test. It depends on the call's Basic: Yes / No / Cancel
  // with the second default button is expected as 3 + 512 for the MB_ call but as 3 + 256 for the
  // vb call.
  int TestStyle;
  const char* Copied;

  friend void PrintTo(const CallBasicCase& c, std::ostream* os) { *os << c.Name; }
};

class CallBasic : public BuilderCallTest, public testing::WithParamInterface<CallBasicCase> {};

TEST_P(CallBasic, DecidesTheHelpBoxesTheTestBoxAndTheCopyWithoutANotice) {
  const CallBasicCase& c = GetParam();
  ASSERT_NE(OpenOn(c.Statement, c.Requester), nullptr);
  EXPECT_EQ(Box("FilePath")->isEnabled(), c.HelpBoxesEnabled);
  EXPECT_EQ(Box("HelpContext")->isEnabled(), c.HelpBoxesEnabled);
  // A disabled help box carries a What's This text, while an enabled one has none of its own, so
  // emptiness follows the same flag.
  EXPECT_EQ(Box("HelpContext")->whatsThis().isEmpty(), c.HelpBoxesEnabled);
  Click("TestButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Style, c.TestStyle);
  // Copied expects no recorded message, so the test box has to be removed from the list first.
  services_.Messages.clear();
  EXPECT_EQ(Copied(), c.Copied);
}

// For a LibreOffice call the copy ends after the title even if the source had help arguments; a
// VB4 call keeps them. MB_OK adds nothing to the style, so its place is left blank between two
// commas.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallBasic,
    testing::Values(
        CallBasicCase{"LibreOffice call with help arguments for a VB4 requester",
                      R"(MsgBox "Go?", MB_YESNOCANCEL + MB_DEFBUTTON2, "T", "A.HLP", 3)",
                      std::nullopt, false, 3 + 512,
                      R"(MsgBox "Go?" , MB_YESNOCANCEL+MB_DEFBUTTON2 , "T")"},
        CallBasicCase{"LibreOffice call with a help context alone",
                      R"(MsgBox "Go?", MB_OK, "T", "", 3)", Dialect::Vb6, false, 0,
                      R"(MsgBox "Go?" ,  , "T")"},
        CallBasicCase{"VB4 call for a LibreOffice requester",
                      R"(MsgBox "Go?", vbYesNoCancel + vbDefaultButton2, "T", "A.HLP", 3)",
                      Dialect::LibreOffice, true, 3 + 256,
                      R"(MsgBox "Go?" , vbYesNoCancel+vbDefaultButton2 , "T" , "A.HLP" , 3)"}),
    CaseName<CallBasicCase>);

TEST_F(BuilderCallTest, AWriterRefusalIsANoticeAndCopiesNothing) {
  TestBuilder().Show({});
  ReadCall call;
  call.Settings = InitialBuilderSettings();
  // 768 is the fourth default button, for which LibreOffice has no constant, so the ReadCall is
  // built by hand and given straight to ShowCall. The form must exist by then, hence the Show
  // request first.
  call.Settings.DefaultButtonStyle = 768;
  call.Language = Dialect::LibreOffice;
  Form()->ShowCall(call);
  EXPECT_EQ(List("DefaultButton")->currentText(), "Fourth Button");
  Click("CopyButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text,
            "The call has the fourth default button, which LibreOffice Basic has no constant for.");
  EXPECT_EQ(services_.Messages[0].Style, 16);
  EXPECT_EQ(services_.Messages[0].Title, "Tarvix");
  // A refusal ends the copy before it has any effect: the clipboard is untouched and the Copy form
  // isn't opened.
  EXPECT_TRUE(services_.ClipboardTexts.empty());
  EXPECT_EQ(Forms::Copy(), nullptr);
}

// Msg is built from literals only, so its value can be worked out and edited as text. Copy writes
// the variable's name as long as the text is unchanged; after an edit the name would no longer
// match what the box shows, so a literal is written.
TEST_F(BuilderCallTest, AVariableOfKnownValueIsEditedAsItsValue) {
  ASSERT_NE(OpenOn("Dim Msg As String\n"
                   "Msg = \"First\"+chr( 13)\n"
                   "Msg = Msg +\"Second\"\n"
                   "MsgBox Msg , vbCritical , \"Dialog\""),
            nullptr);
  EXPECT_EQ(MessageBox()->toPlainText(), "First\nSecond");
  EXPECT_FALSE(MessageBox()->isReadOnly());
  EXPECT_TRUE(MessageBox()->whatsThis().isEmpty());
  EXPECT_EQ(Copied(), R"(MsgBox Msg , vbCritical , "Dialog")");
  MessageBox()->setPlainText("Changed");
  EXPECT_EQ(Copied(), R"(MsgBox "Changed" , vbCritical , "Dialog")");
}

struct EditCase {
  const char* Name;
  // Takes the fixture as an argument because the table is built before any test object exists.
  std::function<void(BuilderCallTest&)> Before;
  bool Filled;

  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }
};

class CallOverEdits : public BuilderCallTest, public testing::WithParamInterface<EditCase> {};

TEST_P(CallOverEdits, FillsOnlyABuilderThatHoldsNoEdits) {
  TestBuilder().Show({});
  ASSERT_NE(Form(), nullptr);
  // Kept to check that the second request uses the open form and doesn't create another.
  TarvixForm* const open = Form();
  GetParam().Before(*this);
  // Drops what the preparation itself recorded, such as the test box of TestOnly, so that later
  // checks see just the second request's notice.
  services_.Messages.clear();
  // Read after the preparation, since a case may have changed the title; a refused call must leave
  // exactly this text.
  const std::string title = Box("DialogTitle")->text().toStdString();
  ASSERT_EQ(OpenOn(R"(MsgBox "Second call", vbExclamation, "Second")"), open);
  if (GetParam().Filled) {
    EXPECT_EQ(MessageBox()->toPlainText(), "Second call");
    EXPECT_EQ(Icon()->value(), 3);
    EXPECT_TRUE(services_.Messages.empty());
    return;
  }
  EXPECT_EQ(Box("DialogTitle")->text().toStdString(), title);
  EXPECT_NE(MessageBox()->toPlainText(), "Second call");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text, kHoldsEdits);
  EXPECT_EQ(services_.Messages[0].Owner, open);
  EXPECT_TRUE(Form()->HoldsEdits());
}

// Showing the test box is no edit, and neither is being filled from a call. Copying releases
// earlier edits, while a change after a fill holds the builder again. The icon starts as
// vbCritical, position 1, so choosing 2 is a real change.
INSTANTIATE_TEST_SUITE_P(
    Edits, CallOverEdits,
    testing::Values(
        EditCase{"Nothing", [](BuilderCallTest&) {}, true},
        EditCase{"TestOnly", [](BuilderCallTest& test) { test.Click("TestButton"); }, true},
        EditCase{"MessageTyped",
                 [](BuilderCallTest& test) { test.MessageBox()->insertPlainText("x"); }, false},
        EditCase{"TitleTyped", [](BuilderCallTest& test) { test.Box("DialogTitle")->setText("T"); },
                 false},
        EditCase{"ContextTyped",
                 [](BuilderCallTest& test) { test.Box("HelpContext")->setText("7"); }, false},
        EditCase{"IconChosen", [](BuilderCallTest& test) { test.Icon()->setValue(2); }, false},
        EditCase{"ButtonsChosen",
                 [](BuilderCallTest& test) { test.List("ButtonSelect")->setCurrentIndex(3); },
                 false},
        EditCase{"ModalityChosen",
                 [](BuilderCallTest& test) { test.List("Modal")->setCurrentIndex(1); }, false},
        EditCase{"EditedThenCopied",
                 [](BuilderCallTest& test) {
                   test.MessageBox()->insertPlainText("x");
                   test.Click("CopyButton");
                 },
                 true},
        EditCase{"FilledFromACall",
                 [](BuilderCallTest& test) {
                   test.OpenOn(R"(MsgBox "First call", vbCritical, "First")");
                 },
                 true},
        EditCase{"FilledThenEdited",
                 [](BuilderCallTest& test) {
                   test.OpenOn(R"(MsgBox "First call", vbCritical, "First")");
                   test.Box("DialogTitle")->setText("Changed");
                 },
                 false}),
    CaseName<EditCase>);

struct ModalCase {
  const char* Name;
  /// Opens a box of the builder: the request comes while it is open.
  std::function<void(BuilderCallTest&)> OpenBox;

  friend void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.Name; }
};

class CallDuringABox : public BuilderCallTest, public testing::WithParamInterface<ModalCase> {};

TEST_P(CallDuringABox, WaitsForTheBoxToClose) {
  TestBuilder().Show({});
  ASSERT_NE(Form(), nullptr);
  bool asked = false;
  services_.DuringNextMessage = [this, &asked] {
    // The recorded message opens no window, so a real application-modal widget plays the open box
    // for the time of the request. It closes when it goes out of scope at the end of the callback.
    QWidget box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    TestBuilder().Show({std::nullopt, R"(MsgBox "The call", vbQuestion, "Called")"});
    Delivered();
    // A failed ASSERT in the callback leaves only the callback, so this flag is set after the
    // request and the test checks it outside.
    asked = true;
    EXPECT_NE(MessageBox()->toPlainText(), "The call");
  };
  GetParam().OpenBox(*this);
  ASSERT_TRUE(asked);
  // What the click that opened the box did after it closed still used the builder's own controls.
  for (const QString& copied : services_.ClipboardTexts) {
    EXPECT_TRUE(copied.startsWith(QStringLiteral("MsgBox \"%1\"").arg(kInitialMessage)))
        << copied.toStdString();
  }
  // The box is gone by now, so this delivery is the one that may fill the form with the waiting
  // call.
  Delivered();
  EXPECT_EQ(MessageBox()->toPlainText(), "The call");
  EXPECT_EQ(Box("DialogTitle")->text(), "Called");
}

// The three boxes differ in what follows them: Copy goes on to write the clipboard after its
// notice about a help file without a context, while the unreadable call's notice is itself shown
// from a delivered event, so the new request is delivered inside that delivery.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CallDuringABox,
    testing::Values(ModalCase{"TestBox", [](BuilderCallTest& test) { test.Click("TestButton"); }},
                    ModalCase{"CopysNotice",
                              [](BuilderCallTest& test) {
                                test.Box("FilePath")->setText("app.hlp");
                                test.Box("HelpContext")->setText("");
                                test.Click("CopyButton");
                                ASSERT_EQ(test.Services().ClipboardTexts.size(), 1U);
                              }},
                    ModalCase{"AnUnreadableCallsNotice",
                              [](BuilderCallTest& test) { test.OpenOn("x = 1"); }}),
    CaseName<ModalCase>);

struct UnreadableCase {
  const char* Name;
  const char* Statement;
  const char* Sentence;

  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.Name; }
};

class UnreadableCall : public BuilderCallTest,
                       public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableCall, OpensTheBuilderAsUsualWithTheReadersSentence) {
  // Show is called directly because OpenOn would deliver the notice at once and hide the moment in
  // which none may have appeared.
  TestBuilder().Show({std::nullopt, GetParam().Statement});
  ASSERT_NE(Form(), nullptr);
  // The requester has its answer before the notice waits for the user.
  EXPECT_TRUE(services_.Messages.empty());
  Delivered();
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text, GetParam().Sentence);
  EXPECT_EQ(services_.Messages[0].Owner, Form());
  EXPECT_EQ(services_.Messages[0].Style, 16);
  EXPECT_EQ(services_.Messages[0].Title, "Tarvix");
  EXPECT_EQ(MessageBox()->toPlainText(), kInitialMessage);
  EXPECT_EQ(Box("DialogTitle")->text(), "Dialog");
}

// In the last row the style starts at column 13, counted from 1, and 80 is 16 + 64, two icon
// values that can't be combined.
INSTANTIATE_TEST_SUITE_P(
    Statements, UnreadableCall,
    testing::Values(UnreadableCase{"NoCall", "x = 1", "There is no MsgBox call in the statement."},
                    UnreadableCase{"Empty", "", "There is no MsgBox call in the statement."},
                    UnreadableCase{
                        "StyleOfNoIcon", R"(MsgBox "a", 80)",
                        "The style at line 1, column 13 adds up to 80, which is no icon."}),
    CaseName<UnreadableCase>);

TEST_F(BuilderCallTest, AnUnreadableCallKeepsTheCallTheBuilderHolds) {
  ASSERT_NE(OpenOn(R"(MsgBox "Kept call", vbInformation, "T")"), nullptr);
  OpenOn(R"(MsgBox "a", 80)");
  ASSERT_EQ(services_.Messages.size(), 1U);
  // The notice has been counted and must go, because Copied fails on any recorded message.
  services_.Messages.clear();
  EXPECT_EQ(MessageBox()->toPlainText(), "Kept call");
  EXPECT_EQ(Copied(), R"(MsgBox "Kept call" , vbInformation , "T")");
}

TEST_F(BuilderCallTest, ACallStaysUntilTheBuilderCloses) {
  ASSERT_NE(OpenOn(R"(x = MsgBox("Go?", MB_YESNO, "T"))"), nullptr);
  // A request that names a Basic but has no statement leaves the held call alone: the copy still
  // has MB_YESNO and its parentheses.
  TestBuilder().Show({Dialect::Vb4});
  EXPECT_EQ(Copied(), R"(MsgBox("Go?" , MB_YESNO , "T"))");
  Click("CloseButton");
  // Has to come between the close and the next Show, so that the request meets no old form. The
  // new one has lost the call's text as well as its Basic and its function form.
  Unloaded();
  TestBuilder().Show({});
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(MessageBox()->toPlainText(), kInitialMessage);
  EXPECT_EQ(Copied(),
            QStringLiteral("MsgBox \"%1\" , vbCritical , \"Dialog\"").arg(kInitialMessage));
}

}  // namespace
}  // namespace tarvix
