/*
 * Checks what is said and offered about MsgBox calls in Basic source: the warnings for the dialect
 * in force, the rewrites offered on a call and the description of its box. Text goes through Read
 * into a SourceFile, and DiagnoseCalls judges its calls under the dialect that DetectDialect
 * gives. AfterAction hands those diagnostics to CallActions and makes the titled change on a copy
 * of the text. A case without a setting leaves the dialect to its text.
 */
#include "CallActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxDescription.h"
#include "CallDiagnostics.h"
#include "DocumentDialect.h"

namespace tarvix::lsp {
namespace {

// Parses a literal as a module named M.bas. When the parser refuses it, its own sentence is
// printed, so a badly written case says why.
SourceFile Read(std::string_view text) {
  SourceFile::Failure failure;
  std::optional<SourceFile> file = SourceFile::Read(std::string(text), "M.bas", true, failure);
  EXPECT_TRUE(file) << failure.Sentence;
  return std::move(*file);
}

// Gives each diagnostic as the zero-based index of its call, a colon and the problem's name, so
// one comparison checks the kind, the call and the order. A warning on the second call reads
// "1:default-button".
std::vector<std::string> ProblemsOf(std::string_view text, std::optional<Dialect> setting) {
  const SourceFile file = Read(text);
  std::vector<std::string> problems;
  for (const CallDiagnostic& d : DiagnoseCalls(file, DetectDialect(text, false, setting))) {
    problems.push_back(std::to_string(d.Call) + ":" + std::string(ProblemName(d.Problem)));
  }
  return problems;
}

struct ProblemCase {
  std::string_view Name;
  std::string_view Text;
  std::optional<Dialect> Setting;
  std::vector<std::string> Problems;
};

class DiagnosticsTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(DiagnosticsTest, WarnsOfWhatTheBoxWouldGetWrong) {
  EXPECT_EQ(ProblemsOf(GetParam().Text, GetParam().Setting), GetParam().Problems);
}

constexpr std::string_view kHeader = "REM  *****  BASIC  *****\n";

// One character over the longest message that passes, and exactly at it: 1025 warns outside
// LibreOffice, 1024 does not. ProblemCase holds only a view of its text, so these strings must
// live as long as the tests run.
const std::string kLongMessage = "MsgBox \"" + std::string(1025, 'x') + "\"\n";
const std::string kLongestMessage = "MsgBox \"" + std::string(1024, 'x') + "\"\n";

// The default-button cases turn on how many buttons the style gives. vbOKCancel has two, so
// vbDefaultButton3 points past them, but vbMsgBoxHelpButton adds a third and the warning goes
// away. In the last case 0 + 256 is an OK button alone with the second as default.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsTest,
    ::testing::Values(
        ProblemCase{"NoneInVb", "MsgBox \"x\", vbYesNo + vbQuestion\n", {}, {}},
        ProblemCase{"VbConstantsInLibreOffice",
                    "REM  *****  BASIC  *****\nMsgBox \"x\", vbYesNo\nMsgBox \"y\", 4\n",
                    {},
                    {"0:vb-constants"}},
        ProblemCase{
            "VbConstantsWithVbaSupport", "Option VBASupport 1\nMsgBox \"x\", vbYesNo\n", {}, {}},
        ProblemCase{"VbConstantsInLibreOfficeBySetting",
                    "MsgBox \"x\", vbCritical\n",
                    Dialect::LibreOffice,
                    {"0:vb-constants"}},
        ProblemCase{
            "MbConstantsInVba", "MsgBox \"x\", MB_YESNO\n", Dialect::Vb6, {"0:mb-constants"}},
        ProblemCase{"MbConstantsInAVbExport",
                    "Attribute VB_Name = \"M\"\nMsgBox \"x\", MB_YESNO\n",
                    {},
                    {"0:mb-constants"}},
        ProblemCase{"MbConstantsInLibreOffice", "MsgBox \"x\", MB_YESNO\n", {}, {}},
        ProblemCase{"LongMessage", kLongMessage, {}, {"0:long-message"}},
        ProblemCase{"LongestShownMessage", kLongestMessage, {}, {}},
        ProblemCase{"LongMessageInLibreOffice", kLongMessage, Dialect::LibreOffice, {}},
        ProblemCase{"HelpInLibreOffice",
                    "REM  *****  BASIC  *****\nMsgBox \"x\", MB_OK, \"T\", \"a.hlp\", 10\n",
                    {},
                    {"0:help-ignored"}},
        ProblemCase{"HelpInVb", "MsgBox \"x\", vbOKOnly, \"T\", \"a.hlp\", 10\n", {}, {}},
        ProblemCase{"DefaultBeyondTheButtons",
                    "MsgBox \"x\", vbOKCancel + vbDefaultButton3\n",
                    {},
                    {"0:default-button"}},
        ProblemCase{
            "DefaultOnTheLastButton", "MsgBox \"x\", vbYesNoCancel + vbDefaultButton3\n", {}, {}},
        ProblemCase{"DefaultOnTheHelpButton",
                    "MsgBox \"x\", vbOKCancel + vbMsgBoxHelpButton + vbDefaultButton3\n",
                    {},
                    {}},
        ProblemCase{
            "SecondCallOnly", "MsgBox \"a\"\nMsgBox \"b\", 0 + 256\n", {}, {"1:default-button"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The text once the action of that title is made on the call at `cursor`.
std::optional<std::string> AfterAction(std::string_view text, std::string_view title,
                                       std::optional<Dialect> setting = std::nullopt) {
  const SourceFile file = Read(text);
  // The cursor goes on the first MsgBox of the text, so a case tries its action on that call even
  // where others follow.
  const std::size_t cursor = text.find("MsgBox");
  const auto call = CallAt(file, cursor, cursor);
  if (!call) {
    return std::nullopt;
  }
  const auto diagnostics = DiagnoseCalls(file, DetectDialect(text, false, setting));
  for (const CallChange& change : CallActions(file, *call, diagnostics)) {
    if (change.Title == title) {
      std::string after(text);
      // Begin and End are offsets in the text that was read, and Expected is what the action takes
      // to stand there. This check catches a wrong range even where the changed text would look
      // right.
      EXPECT_EQ(after.substr(change.Begin, change.End - change.Begin), change.Expected);
      after.replace(change.Begin, change.End - change.Begin, change.Text);
      return after;
    }
  }
  return std::nullopt;
}

struct ActionCase {
  std::string_view Name;
  std::string_view Text;
  std::string_view Title;
  // nullopt means that the action must not be offered at all, which differs from an action that
  // leaves the text as it was.
  std::optional<std::string_view> After;
  std::optional<Dialect> Setting = std::nullopt;
};

class ActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionTest, ChangesOnlyTheCall) {
  const ActionCase& c = GetParam();
  const std::optional<std::string> after = AfterAction(c.Text, c.Title, c.Setting);
  if (c.After) {
    ASSERT_TRUE(after) << c.Title << " is not offered";
    EXPECT_EQ(*after, *c.After);
  } else {
    EXPECT_FALSE(after) << c.Title << " is offered";
  }
}

// The new text is compared whole, so spacing, line ends and the code around the call count too.
// The three-button case keeps its tab and CRLF in the new lines, and its style 3 comes out as
// vbYesNoCancel. Where MB_OK is dropped as the default, an empty place stays before the title,
// because arguments go by position.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionTest,
    ::testing::Values(
        ActionCase{"ToLibreOffice", "  MsgBox \"x\", vbYesNo + vbQuestion ' ask\n",
                   "Convert to LibreOffice Basic",
                   "  MsgBox \"x\" , MB_ICONQUESTION+MB_YESNO ' ask\n"},
        ActionCase{"ToLibreOfficeNotForALibreOfficeCall", "MsgBox \"x\", MB_YESNO\n",
                   "Convert to LibreOffice Basic", std::nullopt},
        ActionCase{"ToVba", "If MsgBox(\"x\", MB_YESNO) = IDYES Then\n", "Convert to VBA",
                   "If MsgBox(\"x\" , vbYesNo) = IDYES Then\n"},
        ActionCase{"ToVbaNotForAVbCall", "MsgBox \"x\", vbYesNo\n", "Convert to VBA", std::nullopt},
        ActionCase{"HandleTwoButtonsWithIf", "Sub A\n    MsgBox \"Go?\", vbYesNo\nEnd Sub\n",
                   "Handle the answer",
                   "Sub A\n    If MsgBox(\"Go?\" , vbYesNo) = vbYes Then\n        \n    End If\n"
                   "End Sub\n"},
        ActionCase{"HandleThreeButtonsWithSelect", "\tMsgBox \"Save?\", 3\r\n", "Handle the answer",
                   "\tSelect Case MsgBox(\"Save?\" , vbYesNoCancel)\r\n\t    Case vbYes\r\n\t"
                   "        \r\n\t    Case vbNo\r\n\t        \r\n\t    Case vbCancel\r\n\t        "
                   "\r\n\tEnd Select\r\n"},
        ActionCase{"HandleInLibreOffice", "MsgBox \"Go?\", MB_YESNO\n", "Handle the answer",
                   "If MsgBox(\"Go?\" , MB_YESNO) = IDYES Then\n    \nEnd If\n"},
        ActionCase{"NoAnswerToHandleForOk", "MsgBox \"x\"\n", "Handle the answer", std::nullopt},
        ActionCase{"NotInsideAnIf", "If a Then MsgBox \"x\", vbYesNo\n", "Handle the answer",
                   std::nullopt},
        ActionCase{"NotAFunction", "a = MsgBox(\"x\", vbYesNo)\n", "Handle the answer",
                   std::nullopt},
        ActionCase{"FixOfVbConstants", "REM  *****  BASIC  *****\nMsgBox \"x\", vbYesNo\n",
                   "Convert to LibreOffice Basic",
                   "REM  *****  BASIC  *****\nMsgBox \"x\" , MB_YESNO\n"},
        ActionCase{"FixOfHelp",
                   "REM  *****  BASIC  *****\nMsgBox \"x\", MB_OK, \"T\", \"a.hlp\", 1\n",
                   "Leave out the help file and context",
                   "REM  *****  BASIC  *****\nMsgBox \"x\" ,  , \"T\"\n"},
        ActionCase{"FixOfTheDefault", "MsgBox \"x\", vbOKCancel + vbDefaultButton3\n",
                   "Make the first button the default", "MsgBox \"x\" , vbOKCancel\n"},
        ActionCase{"FixOfMbConstants", "MsgBox \"x\", MB_YESNO\n", "Convert to VBA",
                   "MsgBox \"x\" , vbYesNo\n", Dialect::Vb6}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CallAt, FindsTheCallOfTheCursorOrOfItsStatement) {
  // Counted in bytes, the If stands at 6, the first MsgBox at 9 and the second at 34. Offset 6
  // lies in no call, so the statement's first call is taken, while 36 lies in the second and picks
  // that one.
  const SourceFile file = Read("x = 1\nIf MsgBox(\"a\") = vbYes Then MsgBox \"b\"\ny = 2\n");
  EXPECT_EQ(CallAt(file, 9, 9), 0u);    // in the first call
  EXPECT_EQ(CallAt(file, 6, 6), 0u);    // on the If of its statement
  EXPECT_EQ(CallAt(file, 36, 36), 1u);  // in the second
  EXPECT_FALSE(CallAt(file, 2, 2));     // on another statement
}

TEST(BoxDescription, SaysWhatTheBoxShows) {
  // The message joins literals with a variable, so the source does not tell its value and the
  // description quotes the expression itself. The title is a plain literal and is given as its
  // value.
  const SourceFile file = Read(
      "MsgBox \"Save \" & sName & \"?\", vbQuestion + vbYesNoCancel + vbDefaultButton2 + "
      "vbSystemModal, \"Save\"\n");
  EXPECT_EQ(
      DescribeBox(*file.Calls()[0].Outcome.Call),
      "**MsgBox** (vb4): a box with the question mark and the buttons Yes, No and Cancel, the "
      "second the default; system modal, titled \"Save\".\n\nIt says what "
      "` \"Save \" & sName & \"?\" ` holds.");
}

}  // namespace
}  // namespace tarvix::lsp
