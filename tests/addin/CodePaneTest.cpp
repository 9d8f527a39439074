// The code pane from the host to the builder and back: the call at the cursor fills the builder,
// and Copy writes into the pane. The same tests run with the host in the add-in's process and on
// a private bus (see CodePaneRoad.h).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "CodePaneRoad.h"
#include "Dialect.h"
#include "FakeCodePane.h"
#include "FakeServices.h"
#include "TestBuilder.h"

namespace tarvix {
namespace {

using Answer = FakeCodePane::Answer;
using Replacement = FakeCodePane::Replacement;

constexpr char kInitialMessage[] = "Your Dialog Message here.";
// The text Copy makes of an untouched builder in the Vb4 dialect. Its commas have a space on both
// sides, unlike those of the code in the pane, so a comparison also shows which side wrote a text.
constexpr char kInitialStatement[] =
    R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")";
constexpr char kSaveLine[] =
    R"(    If MsgBox("Save?", vbYesNo + vbQuestion, "Editor") = vbYes Then)";
// The call as it stands in the module. The two constants after it are the same call as the builder
// writes it: the icon comes before the buttons, the plus has no spaces and the parentheses stay.
constexpr char kSaveCall[] = R"(MsgBox("Save?", vbYesNo + vbQuestion, "Editor"))";
constexpr char kSaveExclamation[] = R"(MsgBox("Save?" , vbExclamation+vbYesNo , "Editor"))";
constexpr char kSaveInformation[] = R"(MsgBox("Save?" , vbInformation+vbYesNo , "Editor"))";
constexpr char kPaneFailed[] =
    "The development environment did not give the code at its cursor, so the builder was not "
    "filled from it.";
constexpr char kRefused[] =
    "The code changed where the statement was to go, so it was not put there; it is on the "
    "clipboard.";
constexpr char kFailed[] =
    "The development environment did not confirm that the statement went into its code; it is on "
    "the clipboard.";
constexpr char kHoldsEdits[] =
    "The builder holds changes that have not been copied, so it was not filled from the call.";

// The line of kSaveLine in the module, and where its call begins and ends there.
constexpr int kSaveLineNumber = 3;
// Columns count from 1: four spaces and "If " take columns 1 to 7, so the call begins at 8.
constexpr int kSaveCallColumn = 8;
// The end is exclusive, the column just past the closing parenthesis. The call has 47 characters
// and sizeof counts the terminating null too, so this is 8 + 48 - 1 = 55.
constexpr int kSaveCallEnd = kSaveCallColumn + static_cast<int>(sizeof kSaveCall) - 1;

// Names the instances of a parameterized suite after their case. GoogleTest takes only letters,
// digits and underscores there, so any other character becomes an underscore; names within a suite
// must stay distinct after that.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.Name;
  for (char& c : name) {
    // The cast matters for bytes above 127, which may be negative as char and are then outside
    // what isalnum accepts.
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

// Leaves out the owners, so that the notices compare with a plain list of strings in the order
// they were given.
std::vector<std::string> Texts(const std::vector<FakeServices::Message>& messages) {
  std::vector<std::string> texts;
  for (const FakeServices::Message& message : messages) {
    texts.push_back(message.Text.toStdString());
  }
  return texts;
}

// Joins the builder's form with a host's code pane. A test sets how the pane answers, clicks
// through the road, then looks at the form, the notices, the clipboard and the calls the pane
// recorded. The road settles after a click or Copy, so these are read only once the add-in has
// done what it can without a held answer.
class CodePaneTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    Connect(Dialect::Vb4);
  }
  void TearDown() override {
    // The Basic of new statements is the program's, which outlives a test.
    TestBuilder().Show({Dialect::Vb4});
    FormsFixture::TearDown();
    road_.reset();
  }

  void Connect(Dialect dialect) {
    // The old road must be gone before the new one is made. Plain assignment would build the new
    // one first, and on the bus the old one's destructor would then clear the environment variable
    // that the new one's constructor had just set.
    road_.reset();
    road_ = MakeCodePaneRoad(TestBuilder(), dialect);
  }

  CodePaneRoad& Road() { return *road_; }
  FakeCodePane& Pane() { return road_->Pane(); }

  /// The host's pane holds `code` at `begin`, with the cursor at `cursor`; the user clicks.
  void ClickOn(std::string code, SourcePlace begin, SourcePlace cursor) {
    // Just this answer is reset; what a test chose for the other calls, such as a held
    // getSelection, stays in force. The pane is filled before the click, since the click is what
    // makes the add-in read it.
    Pane().activeCodePane = Answer::Gives;
    Pane().Holds(std::move(code), begin, cursor);
    Road().Click();
    Road().Settle();
  }
  // Column 12 lies inside the call, which takes columns 8 to 54.
  void ClickOnTheSaveLine() { ClickOn(kSaveLine, {kSaveLineNumber, 1}, {kSaveLineNumber, 12}); }

  static TarvixForm* Form() { return TestBuilder().Form(); }
  QPlainTextEdit* MessageBox() { return Child<QPlainTextEdit>(Form(), "MsgBoxTxt"); }
  QLineEdit* Box(const char* name) { return Child<QLineEdit>(Form(), name); }
  QComboBox* List(const char* name) { return Child<QComboBox>(Form(), name); }
  // The positions as the cases below use them: 1 is critical, 2 question, 3 exclamation and 4
  // information.
  QScrollBar* Icon() { return Child<QScrollBar>(Form(), "IconSelection"); }

  /// Copy in the builder, with what follows it in the pane, while there is one.
  void Copy() {
    Child<QPushButton>(Form(), "CopyButton")->click();
    // A test may drop the road to play a host that has gone; there is then nothing left to settle.
    if (road_) {
      Road().Settle();
    }
  }
  std::string Clipboard() const {
    // The latest text counts. An empty result means that nothing has been copied yet in this test.
    return services_.ClipboardTexts.empty() ? "" : services_.ClipboardTexts.back().toStdString();
  }
  std::vector<std::string> Notices() const { return Texts(services_.Messages); }

  void ExpectAsItOpened() {
    // A fatal assertion leaves just this helper, not the test that called it; it keeps the lines
    // below from using a form that is not there.
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(MessageBox()->toPlainText(), kInitialMessage);
    EXPECT_EQ(Box("DialogTitle")->text(), "Dialog");
    EXPECT_EQ(Icon()->value(), 1);
    EXPECT_EQ(List("ButtonSelect")->currentText(), "OK Only");
  }

  // Null once a test has dropped its host. A reference from Pane() does not outlive the road, so
  // take it anew after Connect.
  std::unique_ptr<CodePaneRoad> road_;
};

// One click and what the builder makes of it. Begin is the place in the module of the first
// character of Code, and Cursor is a place in the module too, not an offset into Code.
struct FillCase {
  const char* Name;
  const char* Code;
  SourcePlace Begin;
  SourcePlace Cursor;
  /// What the builder shows then; no message for a builder that stays as it opened.
  const char* Message;
  const char* Title;
  int IconPosition;
  const char* Buttons;
  /// The notice the builder gives, if any.
  const char* Notice;

  // GoogleTest finds this by argument lookup and shows the case's name in a failure instead of the
  // bytes of the struct.
  friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneFill : public CodePaneTest, public testing::WithParamInterface<FillCase> {};

TEST_P(CodePaneFill, TheBuilderShowsTheCallAtTheCursor) {
  const FillCase& c = GetParam();
  ClickOn(c.Code, c.Begin, c.Cursor);
  ASSERT_NE(Form(), nullptr);
  // A null Notice stands for no notice at all, so an unexpected one fails the case as well.
  EXPECT_EQ(Notices(), c.Notice ? std::vector<std::string>{c.Notice} : std::vector<std::string>{});
  if (c.Message == nullptr) {
    ExpectAsItOpened();
    return;
  }
  EXPECT_EQ(MessageBox()->toPlainText(), c.Message);
  EXPECT_EQ(Box("DialogTitle")->text(), c.Title);
  EXPECT_EQ(Icon()->value(), c.IconPosition);
  EXPECT_EQ(List("ButtonSelect")->currentText(), c.Buttons);
  // Filling from the code does not count as an edit; otherwise the next click would find changes
  // to protect and refuse to fill the builder.
  EXPECT_FALSE(Form()->HoldsEdits());
  // The exact list also shows that one click asks for the selection once, and only after the
  // active pane.
  EXPECT_EQ(Pane().calls, (std::vector<std::string>{"ActiveCodePane", "GetSelection"}));
}

// Places are worked out by hand. In the case with two calls the code begins at column 5 and the
// first call with its separator takes 17 characters, so the second begins at 22 and a cursor at 26
// stands in it. In the last case the 80 is the 22nd character of code that begins at column 3, so
// it is told as column 24; counting the two bytes of the accented letter would give 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneFill,
    testing::Values(
        FillCase{
            "CallInAnIf", kSaveLine, {3, 1}, {3, 12}, "Save?", "Editor", 2, "Yes / No", nullptr},
        FillCase{"TheCallTheCursorStandsIn",
                 R"(MsgBox "First" : MsgBox "Second", vbInformation, "Two")",
                 {6, 5},
                 {6, 26},
                 "Second",
                 "Two",
                 4,
                 "OK Only",
                 nullptr},
        FillCase{"TheFirstCallWhenTheCursorStandsInNone",
                 R"(x = 1 : MsgBox "Only", vbExclamation, "One" : MsgBox "Other")",
                 {2, 1},
                 {2, 2},
                 "Only",
                 "One",
                 3,
                 "OK Only",
                 nullptr},
        FillCase{"ContinuedLines",
                 "MsgBox \"Long\", _\n        vbCritical + vbOKCancel, \"Cont\"",
                 {7, 5},
                 {8, 12},
                 "Long",
                 "Cont",
                 1,
                 "OK / Cancel",
                 nullptr},
        FillCase{"ASelectionMidLine",
                 R"(MsgBox "Sel", vbQuestion, "Picked")",
                 {2, 9},
                 {2, 9},
                 "Sel",
                 "Picked",
                 2,
                 "OK Only",
                 nullptr},
        FillCase{"NoCallInTheStatement",
                 "    x = 1",
                 {2, 1},
                 {2, 3},
                 nullptr,
                 nullptr,
                 0,
                 nullptr,
                 nullptr},
        FillCase{"AnEmptyLine", "", {4, 1}, {4, 1}, nullptr, nullptr, 0, nullptr, nullptr},
        FillCase{"ARefusedCallIsToldWithTheModulesPlace",
                 R"(    MsgBox "a", 80)",
                 {5, 1},
                 {5, 6},
                 nullptr,
                 nullptr,
                 0,
                 nullptr,
                 "The style at line 5, column 17 adds up to 80, which is no icon."},
        FillCase{"ColumnsCountCharacters",
                 "s = \"\xC3\xA9\": MsgBox \"a\", 80",
                 {9, 3},
                 {9, 3},
                 nullptr,
                 nullptr,
                 0,
                 nullptr,
                 "The style at line 9, column 24 adds up to 80, which is no icon."}),
    CaseName<FillCase>);

// A host that does not give its code, by the answer to each of the two calls a click makes. Told
// separates a host without a usable pane, which is passed over in silence, from a pane that was
// found but did not give its selection.
struct HostCase {
  const char* Name;
  Answer ActiveCodePane;
  Answer GetSelection;
  /// The selection's place is line 0, which the protocol does not count.
  bool NoPlace;
  /// Whether the failure is told, once.
  bool Told;

  friend void PrintTo(const HostCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneHost : public CodePaneTest, public testing::WithParamInterface<HostCase> {};

TEST_P(CodePaneHost, WithoutTheCodeTheBuilderStaysAsItOpenedAndWorks) {
  const HostCase& c = GetParam();
  Pane().Holds(kSaveLine, {c.NoPlace ? 0U : 3U, 1}, {3, 12});
  Pane().activeCodePane = c.ActiveCodePane;
  Pane().getSelection = c.GetSelection;
  // The second click shows that a failure is told once and not with every click: one notice is
  // expected after both.
  for (int click = 0; click < 2; ++click) {
    Road().Click();
    Road().Settle();
  }
  ExpectAsItOpened();
  EXPECT_EQ(Notices(), c.Told ? std::vector<std::string>{kPaneFailed} : std::vector<std::string>{});
  // Cleared so that the last expectation sees only what Copy itself says. With no place known in
  // the code, Copy uses the clipboard alone and that is no failure to report.
  services_.Messages.clear();
  Copy();
  EXPECT_EQ(Clipboard(), kInitialStatement);
  EXPECT_TRUE(Pane().replacements.empty());
  EXPECT_TRUE(Notices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneHost,
    testing::Values(
        HostCase{"NoSuchProperty", Answer::Missing, Answer::Gives, false, false},
        HostCase{"NoPaneActive", Answer::Nothing, Answer::Gives, false, false},
        HostCase{"ThePropertyFails", Answer::Fails, Answer::Gives, false, false},
        HostCase{"ThePropertyHasNoAnswer", Answer::NoAnswer, Answer::Gives, false, false},
        HostCase{"GetSelectionFails", Answer::Gives, Answer::Fails, false, true},
        HostCase{"GetSelectionHasNoAnswer", Answer::Gives, Answer::NoAnswer, false, true},
        HostCase{"GetSelectionGivesNoPlace", Answer::Gives, Answer::Gives, true, true}),
    CaseName<HostCase>);

// Put is the one replacement the pane must receive: start line and column, end line and column,
// the text expected there and the new text. An insertion has equal start and end and an empty
// expected text.
struct CopyCase {
  const char* Name;
  Dialect Host;
  const char* Code;
  SourcePlace Begin;
  SourcePlace Cursor;
  /// The icon's scroll position chosen before Copy; 0 keeps what the builder shows.
  int IconPosition;
  Replacement Put;
  /// What the clipboard holds then: what went into the code, less the line end before it.
  const char* Clipboard;

  friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneCopy : public CodePaneTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CodePaneCopy, PutsIntoTheCodeWhatItPutsOnTheClipboard) {
  const CopyCase& c = GetParam();
  // SetUp has already connected a Vb4 host. Another one must be connected before the click,
  // because it comes with a pane of its own.
  if (c.Host != Dialect::Vb4) {
    Connect(c.Host);
  }
  ClickOn(c.Code, c.Begin, c.Cursor);
  if (c.IconPosition != 0) {
    Icon()->setValue(c.IconPosition);
  }
  Copy();
  EXPECT_EQ(Pane().replacements, std::vector<Replacement>{c.Put});
  EXPECT_EQ(Clipboard(), c.Clipboard);
  // The streamed part is evaluated only when the expectation fails, so front() is not reached on
  // an empty list.
  EXPECT_TRUE(Notices().empty()) << Notices().front();
  // Once copied, the changes no longer count as edits, and a later click may fill the builder
  // again.
  EXPECT_FALSE(Form()->HoldsEdits());
}

// What goes in after an existing statement starts with a line end and that statement's
// indentation. The tabbed one uses the carriage return and line feed found in the code around it;
// the clipboard gets neither prefix.
const std::string kIndentedStatement = std::string("\n    ") + kInitialStatement;
const std::string kTabbedStatement = std::string("\r\n\t") + kInitialStatement;
constexpr char kLibreOfficeStatement[] =
    R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")";

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneCopy,
    testing::Values(CopyCase{"OnlyTheCallChangesAndKeepsItsForm",
                             Dialect::Vb4,
                             kSaveLine,
                             {3, 1},
                             {3, 12},
                             3,
                             {kSaveLineNumber, kSaveCallColumn, kSaveLineNumber, kSaveCallEnd,
                              kSaveCall, kSaveExclamation},
                             kSaveExclamation},
                    CopyCase{"TheCallInItsOwnBasicForAHostOfAnother",
                             Dialect::LibreOffice,
                             kSaveLine,
                             {3, 1},
                             {3, 12},
                             0,
                             {kSaveLineNumber, kSaveCallColumn, kSaveLineNumber, kSaveCallEnd,
                              kSaveCall, R"(MsgBox("Save?" , vbQuestion+vbYesNo , "Editor"))"},
                             R"(MsgBox("Save?" , vbQuestion+vbYesNo , "Editor"))"},
                    CopyCase{"AStatementAtTheCursorOfAnEmptyLine",
                             Dialect::Vb4,
                             "",
                             {4, 1},
                             {4, 1},
                             0,
                             {4, 1, 4, 1, "", kInitialStatement},
                             kInitialStatement},
                    CopyCase{"AStatementAtTheCursorOfABlankLine",
                             Dialect::Vb4,
                             "    ",
                             {4, 1},
                             {4, 5},
                             0,
                             {4, 5, 4, 5, "", kInitialStatement},
                             kInitialStatement},
                    CopyCase{"AStatementOnANewLineAfterAStatementIndentedLikeIt",
                             Dialect::Vb4,
                             "    x = 1",
                             {2, 1},
                             {2, 3},
                             0,
                             {2, 10, 2, 10, "", kIndentedStatement},
                             kInitialStatement},
                    CopyCase{"AfterAContinuedStatementWithTheLineEndItUses",
                             Dialect::Vb4,
                             "\ta = _\r\n1",
                             {7, 1},
                             {7, 2},
                             0,
                             {8, 2, 8, 2, "", kTabbedStatement},
                             kInitialStatement},
                    CopyCase{"AStatementInTheHostsBasic",
                             Dialect::LibreOffice,
                             "",
                             {1, 1},
                             {1, 1},
                             0,
                             {1, 1, 1, 1, "", kLibreOfficeStatement},
                             kLibreOfficeStatement}),
    CaseName<CopyCase>);

// Ways for a replacement not to go in. Replaced is what ReplaceText reports when it does answer:
// false means that the code there was no longer the expected text.
struct NotPutCase {
  const char* Name;
  Answer CodeModule;
  Answer ReplaceText;
  bool Replaced;
  const char* Notice;

  friend void PrintTo(const NotPutCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneNotPut : public CodePaneTest, public testing::WithParamInterface<NotPutCase> {};

TEST_P(CodePaneNotPut, TheStatementIsOnTheClipboardAndANoticeSaysSo) {
  const NotPutCase& c = GetParam();
  ClickOnTheSaveLine();
  // Set after the click, so that the builder is filled normally and the trouble begins with Copy.
  Pane().codeModule = c.CodeModule;
  Pane().replaceText = c.ReplaceText;
  Pane().replaced = c.Replaced;
  Icon()->setValue(3);
  Copy();
  EXPECT_EQ(Clipboard(), kSaveExclamation);
  EXPECT_EQ(Notices(), std::vector<std::string>{c.Notice});
  // The notice belongs to the builder's window, not to the host or to none.
  EXPECT_EQ(services_.Messages.front().Owner, Form());
}

// Only a plain false lets the builder say that the code changed. With an error, no answer or no
// module it can say no more than that the change was not confirmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneNotPut,
    testing::Values(
        NotPutCase{"TheCodeChangedThere", Answer::Gives, Answer::Gives, false, kRefused},
        NotPutCase{"ReplaceTextFails", Answer::Gives, Answer::Fails, true, kFailed},
        NotPutCase{"ReplaceTextHasNoAnswer", Answer::Gives, Answer::NoAnswer, true, kFailed},
        NotPutCase{"NoModule", Answer::Nothing, Answer::Gives, true, kFailed},
        NotPutCase{"TheModuleFails", Answer::Fails, Answer::Gives, true, kFailed}),
    CaseName<NotPutCase>);

// Two copies after one click. Second is the replacement of the second Copy, whose range and
// expected text depend on whether the first one went in.
struct SecondCopyCase {
  const char* Name;
  const char* Code;
  SourcePlace Begin;
  SourcePlace Cursor;
  /// Whether the first Copy went in.
  bool FirstPut;
  Replacement Second;

  friend void PrintTo(const SecondCopyCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneSecondCopy : public CodePaneTest,
                           public testing::WithParamInterface<SecondCopyCase> {};

TEST_P(CodePaneSecondCopy, ReplacesWhatTheFirstPutThere) {
  const SecondCopyCase& c = GetParam();
  ClickOn(c.Code, c.Begin, c.Cursor);
  Pane().replaced = c.FirstPut;
  Icon()->setValue(3);
  Copy();
  // A first Copy that was refused has given its notice; it is dropped so that the check at the end
  // covers the second alone.
  services_.Messages.clear();
  Pane().replaced = true;
  Icon()->setValue(4);
  Copy();
  // Fatal, because the next line reads the second element.
  ASSERT_EQ(Pane().replacements.size(), 2U);
  EXPECT_EQ(Pane().replacements[1], c.Second);
  EXPECT_TRUE(Notices().empty()) << Notices().front();
}

// Two spaces, as in the "  x = 1" that these statements follow. The line end and the indentation
// make up the three characters that substr(3) removes for the empty line.
const std::string kExclamationStatement =
    std::string("\n  ") + R"(MsgBox "Your Dialog Message here." , vbExclamation , "Dialog")";
const std::string kInformationStatement =
    std::string("\n  ") + R"(MsgBox "Your Dialog Message here." , vbInformation , "Dialog")";

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneSecondCopy,
    testing::Values(SecondCopyCase{"TheCall",
                                   kSaveLine,
                                   {3, 1},
                                   {3, 12},
                                   true,
                                   {kSaveLineNumber, kSaveCallColumn, kSaveLineNumber,
                                    kSaveCallColumn + static_cast<int>(sizeof kSaveExclamation) - 1,
                                    kSaveExclamation, kSaveInformation}},
                    SecondCopyCase{"TheCallWhereTheFirstDidNotGo",
                                   kSaveLine,
                                   {3, 1},
                                   {3, 12},
                                   false,
                                   {kSaveLineNumber, kSaveCallColumn, kSaveLineNumber, kSaveCallEnd,
                                    kSaveCall, kSaveInformation}},
                    SecondCopyCase{"TheStatementOnItsOwnLine",
                                   "  x = 1",
                                   {5, 1},
                                   {5, 1},
                                   true,
                                   {5, 8, 6, static_cast<int>(kExclamationStatement.size()),
                                    kExclamationStatement, kInformationStatement}},
                    SecondCopyCase{
                        "TheStatementAtAnEmptyLine",
                        "",
                        {5, 1},
                        {5, 1},
                        true,
                        {5, 1, 5, static_cast<int>(kExclamationStatement.size()) - 2,
                         kExclamationStatement.substr(3), kInformationStatement.substr(3)}}),
    CaseName<SecondCopyCase>);

// At most one replacement is under way at a time. The first Copy is held by the pane, the second
// is overtaken by the third, and only the third goes out once the first has been answered.
TEST_F(CodePaneTest, ACopyWhileTheCodeHasNotAnsweredTheLastWaitsForItAndTheLatestWins) {
  ClickOnTheSaveLine();
  Pane().replaceText = Answer::Held;
  Icon()->setValue(3);
  Copy();
  Icon()->setValue(2);
  Copy();
  Icon()->setValue(4);
  Copy();
  ASSERT_EQ(Pane().replacements.size(), 1U);
  // Must come before Release: the held call is answered by it, but the Copy that was waiting makes
  // a new call, which would otherwise be held in its turn.
  Pane().replaceText = Answer::Gives;
  Road().Release();
  // The range is that of the text the first Copy put there, up to column 58, not that of the
  // original call.
  const Replacement second{
      kSaveLineNumber,  kSaveCallColumn,
      kSaveLineNumber,  kSaveCallColumn + static_cast<int>(sizeof kSaveExclamation) - 1,
      kSaveExclamation, kSaveInformation};
  EXPECT_EQ(Pane().replacements,
            (std::vector<Replacement>{{kSaveLineNumber, kSaveCallColumn, kSaveLineNumber,
                                       kSaveCallEnd, kSaveCall, kSaveExclamation},
                                      second}));
  EXPECT_EQ(Clipboard(), kSaveInformation);
  EXPECT_TRUE(Notices().empty()) << Notices().front();
}

// What becomes of an answer that arrives after the user has begun to edit: a call in the code
// would overwrite the edits, while a statement without a call only gives a place to put the new
// one.
struct ChangeCase {
  const char* Name;
  const char* Code;
  /// What the builder says when the answer comes.
  const char* Notice;
  /// Whether Copy then writes into the code.
  bool Put;

  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.Name; }
};

class CodePaneChange : public CodePaneTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(CodePaneChange, WhatTheUserChangedBeforeTheAnswerCameStays) {
  const ChangeCase& c = GetParam();
  // With the selection held, the click settles without it, which leaves time to change the title
  // before Release lets the answer in.
  Pane().getSelection = Answer::Held;
  ClickOn(c.Code, {3, 1}, {3, 12});
  ExpectAsItOpened();
  Box("DialogTitle")->setText("Mine");
  Road().Release();
  EXPECT_EQ(Box("DialogTitle")->text(), "Mine");
  EXPECT_EQ(MessageBox()->toPlainText(), kInitialMessage);
  EXPECT_EQ(Notices(), c.Notice ? std::vector<std::string>{c.Notice} : std::vector<std::string>{});
  services_.Messages.clear();
  Copy();
  const std::string statement = R"(MsgBox "Your Dialog Message here." , vbCritical , "Mine")";
  EXPECT_EQ(Clipboard(), statement);
  // A call that was not filled in gives no place either, or Copy would overwrite it with a
  // statement that did not come from it.
  EXPECT_EQ(Pane().replacements.size(), c.Put ? 1U : 0U);
  if (c.Put) {
    EXPECT_EQ(Pane().replacements[0].Text, "\n    " + statement);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePaneChange,
    testing::Values(ChangeCase{"ACallIsNotFilledIn", kSaveLine, kHoldsEdits, false},
                    ChangeCase{"AStatementStillGoesIn", "    x = 1", nullptr, true}),
    CaseName<ChangeCase>);

TEST_F(CodePaneTest, WhileThePaneHoldsItsAnswerTheBuilderWorks) {
  Pane().getSelection = Answer::Held;
  ClickOnTheSaveLine();
  Copy();
  EXPECT_EQ(Clipboard(), kInitialStatement);
  // A second click while the first still waits. Release lets both answers in, and the builder is
  // filled because the Copy before it was no edit.
  Road().Click();
  Road().Release();
  EXPECT_EQ(MessageBox()->toPlainText(), "Save?");
  EXPECT_TRUE(Notices().empty()) << Notices().front();
}

TEST_F(CodePaneTest, AnAnswerThatALaterClicksOvertookIsLeftOut) {
  Pane().getSelection = Answer::Held;
  ClickOn(R"(MsgBox "Earlier")", {2, 1}, {2, 1});
  Pane().getSelection = Answer::Gives;
  ClickOn(R"(MsgBox "Later")", {7, 1}, {7, 1});
  ASSERT_EQ(MessageBox()->toPlainText(), "Later");
  // A held call is answered with what the pane holds at its release, so the earlier code is put
  // back to make the late answer really the earlier one.
  Pane().Holds(R"(MsgBox "Earlier")", {2, 1}, {2, 1});
  Road().Release();
  EXPECT_EQ(MessageBox()->toPlainText(), "Later");
  Copy();
  ASSERT_EQ(Pane().replacements.size(), 1U);
  EXPECT_EQ(Pane().replacements[0].StartLine, 7);
}

// Leaves two calls unanswered, a replacement and a selection, and then takes the host away. The
// builder must keep its content and still copy to the clipboard.
TEST_F(CodePaneTest, AHostThatGoesWhileTheAddInWaitsForItLeavesTheBuilderWorking) {
  ClickOnTheSaveLine();
  Pane().getSelection = Answer::Held;
  Pane().replaceText = Answer::Held;
  Icon()->setValue(4);
  Copy();
  Road().Click();
  Road().Settle();
  road_.reset();
  Icon()->setValue(3);
  Copy();
  EXPECT_EQ(Clipboard(), kSaveExclamation);
  EXPECT_EQ(MessageBox()->toPlainText(), "Save?");
}

// On a further click the pane of the last one is asked for its selection without waiting to hear
// which pane is active. If another turns out to be active, that answer is not used and the other
// pane is asked; it is then the one asked ahead next time.
TEST_F(CodePaneTest, TheLastClicksPaneIsAskedAheadAndAnotherActivePaneAnew) {
  ClickOnTheSaveLine();
  ASSERT_EQ(MessageBox()->toPlainText(), "Save?");
  // Cleared so that the lists below hold the calls of one click each.
  Pane().calls.clear();
  Pane().activeObject = 2;
  ClickOn(R"(MsgBox "Other", vbInformation, "Two")", {9, 1}, {9, 1});
  EXPECT_EQ(MessageBox()->toPlainText(), "Other");
  EXPECT_EQ(Pane().calls,
            (std::vector<std::string>{"ActiveCodePane", "GetSelection", "GetSelection 2"}));
  Pane().calls.clear();
  ClickOn(R"(MsgBox "Third")", {9, 1}, {9, 1});
  EXPECT_EQ(MessageBox()->toPlainText(), "Third");
  EXPECT_EQ(Pane().calls, (std::vector<std::string>{"ActiveCodePane", "GetSelection 2"}));
}

TEST_F(CodePaneTest, ABuilderClosedBeforeTheAnswerCameStaysClosed) {
  Pane().getSelection = Answer::Held;
  ClickOnTheSaveLine();
  // The builder closes between the click and its answer, so the late answer finds no form; it must
  // neither open a new one nor give a notice.
  Form()->close();
  Unloaded();
  Road().Release();
  EXPECT_EQ(Form(), nullptr);
  EXPECT_TRUE(Notices().empty()) << Notices().front();
}

TEST_F(CodePaneTest, ACallFromElsewhereIsCopiedOnlyToTheClipboard) {
  ClickOnTheSaveLine();
  // Filling the builder from another source must make it forget the place in the pane, or Copy
  // would overwrite the "Save?" call with an unrelated one.
  TestBuilder().Show({.Statement = R"(MsgBox "Elsewhere", vbInformation, "T")"});
  Road().Settle();
  ASSERT_EQ(MessageBox()->toPlainText(), "Elsewhere");
  Copy();
  EXPECT_EQ(Clipboard(), R"(MsgBox "Elsewhere" , vbInformation , "T")");
  EXPECT_TRUE(Pane().replacements.empty());
  // Nor does an empty line of the pane give it a place: the builder holds no new statement.
  ClickOn("", {4, 1}, {4, 1});
  Copy();
  EXPECT_TRUE(Pane().replacements.empty());
  EXPECT_EQ(MessageBox()->toPlainText(), "Elsewhere");
}

}  // namespace
}  // namespace tarvix
