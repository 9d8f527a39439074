/*
 * Checks that a SourceFile edited in place reports the same calls as one that reads the resulting
 * text from scratch. Each test keeps a plain string beside the file, applies the same change to
 * both, and compares the calls after turning them into strings. A table covers chosen edits, a
 * seeded random run mixes many more, and a last test edits a module stored as XML.
 */
#include "SourceFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What a call is, to compare an edited file's calls with those of the same text read whole.
std::string Described(const CallInFile& call) {
  // Positions are written as offset@line:column, so a call that reads the same but has moved to a
  // wrong place still shows up as a difference.
  std::string text =
      std::to_string(call.Begin.Offset) + "@" + std::to_string(call.Begin.Place.Line) + ":" +
      std::to_string(call.Begin.Place.Column) + "-" + std::to_string(call.End.Offset) + "@" +
      std::to_string(call.End.Place.Line) + ":" + std::to_string(call.End.Place.Column);
  const tarvix::CallOutcome& outcome = call.Outcome;
  text += " span " + std::to_string(outcome.Span.Begin) + "-" + std::to_string(outcome.Span.End);
  // The refusal and the call are written independently of each other, so an outcome that gains or
  // loses either one gives another string.
  if (outcome.Refusal) {
    text +=
        " refused " + outcome.Refusal->Sentence() + " at " + std::to_string(call.Refused.Offset);
  }
  if (outcome.Call) {
    const tarvix::ReadCall& read = *outcome.Call;
    const tarvix::BuilderSettings& s = read.Settings;
    // The bars keep neighbouring fields apart: a message "ab" without a title must not look like a
    // message "a" with the title "b". A new setting takes part in the comparison only once it is
    // added here.
    text += " read " + std::string(tarvix::DialectName(read.Language)) +
            (read.Form == tarvix::CallForm::Function ? " function" : " statement") + " [" +
            s.MessageText + "|" + s.TitleText + "|" + s.HelpFileText + "|" + s.HelpContextText +
            "|" + std::to_string(s.IconStyle) + "|" + std::to_string(s.ButtonsStyle) + "|" +
            std::to_string(s.DefaultButtonStyle) + "|" + std::to_string(s.ModalityStyle) + "]" +
            (read.Sources.Message.Code ? " code " + *read.Sources.Message.Code : "") +
            (read.Sources.Message.ValueKnown ? "" : " unknown");
  }
  return text;
}

// Keeps the file's order, so comparing two of these lists checks the number and the order of the
// calls too.
std::vector<std::string> Calls(const SourceFile& file) {
  std::vector<std::string> calls;
  for (const CallInFile& call : file.Calls()) {
    calls.push_back(Described(call));
  }
  return calls;
}

// The yardstick for the edited file: a read with no edits behind it. The text is taken by value,
// so callers keep their own copy for the next edit.
SourceFile Whole(std::string text) {
  SourceFile::Failure failure;
  std::optional<SourceFile> file = SourceFile::Read(std::move(text), "M.bas", true, failure);
  EXPECT_TRUE(file) << failure.Sentence;
  return std::move(*file);
}

// Edits of one case build on each other, and each is searched for from the start of the text that
// the previous one left: "One" becomes "Onee", which the second edit then turns into "On".
struct Edit {
  // The edit replaces the first occurrence of `Old` after `After` (when given) with `New`.
  std::string_view Old;
  // Empty to delete the old text.
  std::string_view New;
};

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The views point at literals and at kModule, which outlive the registration of the tests.
struct EditCase {
  std::string_view Name;
  std::string_view Text;
  std::vector<Edit> Edits;
};

class SourceFileEditTest : public ::testing::TestWithParam<EditCase> {};

// After each edit, the calls are those of the new text read whole: their places, what was read
// and what was refused.
TEST_P(SourceFileEditTest, ReadsWhatTheWholeTextWouldGive) {
  std::string text(GetParam().Text);
  SourceFile file = Whole(text);
  for (const Edit& edit : GetParam().Edits) {
    const std::size_t at = text.find(edit.Old);
    ASSERT_NE(at, std::string::npos) << edit.Old;
    // The offset and the length describe the text before the edit, and file.Edit below is given
    // the same range.
    text.replace(at, edit.Old.size(), edit.New);
    SourceFile::Failure failure;
    const auto done = file.Edit(at, at + edit.Old.size(), edit.New, "M.bas", failure);
    ASSERT_TRUE(done) << failure.Sentence;
    EXPECT_EQ(file.Bytes(), text);
    EXPECT_EQ(Calls(file), Calls(Whole(text))) << "after " << edit.Old << " -> " << edit.New;
  }
}

// Holds a plain call, a call whose message is built up in the lines above it, and a call used as a
// function. The word MsgBox in the last comment must not count as a call.
constexpr std::string_view kModule =
    "Sub A()\n"
    "    MsgBox \"One\", vbYesNo\n"
    "End Sub\n"
    "Sub B()\n"
    "    Dim Msg As String\n"
    "    Msg = \"First\"\n"
    "    Msg = Msg + \"Second\"\n"
    "    MsgBox Msg, vbCritical, \"Dialog\"\n"
    "    x = MsgBox(\"Three\", 4, \"T\") ' MsgBox in a comment\n"
    "End Sub\n";

// Many of these edits change calls beyond the bytes they touch. Changing "First" alters the
// message of a call two lines further down, an added continuation joins a call to the next line,
// and turning CR LF into CR moves every later offset while the line count stays. Cases with two
// edits mostly break something and then restore it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceFileEditTest,
    ::testing::Values(
        EditCase{"TypingInAMessage", kModule, {{"One", "Onee"}, {"Onee", "On"}}},
        EditCase{"ANewCall", kModule, {{"End Sub\nSub B", "    MsgBox \"New\"\nEnd Sub\nSub B"}}},
        EditCase{"ACallTakenOut", kModule, {{"    MsgBox \"One\", vbYesNo\n", ""}}},
        EditCase{"TheBuildUpAboveTheCall", kModule, {{"\"First\"", "\"Erst\""}}},
        EditCase{"TheBuildUpBroken", kModule, {{"    Msg = \"First\"\n", "    Call Foo\n"}}},
        EditCase{"TheBuildUpDeclared", kModule, {{"    Dim Msg As String\n", ""}}},
        EditCase{"AContinuationAdded", kModule, {{"vbYesNo\n", "vbYesNo, _\n"}}},
        EditCase{"AContinuationTakenOut",
                 "MsgBox \"a\", _\n    vbYesNo\nMsgBox \"b\"\n",
                 {{", _\n", "\n"}}},
        EditCase{"ALineBreakSplitInTwo", "MsgBox \"a\"\r\nMsgBox \"b\"\r\n", {{"\r\n", "\r"}}},
        EditCase{"ALineBreakJoined", "MsgBox \"a\"\rMsgBox \"b\"\r\n", {{"\r", "\r\n"}}},
        EditCase{"AQuoteOpened", kModule, {{"\"One\"", "\"One"}, {"\"One", "\"One\""}}},
        EditCase{"ACommentOpened", kModule, {{"    MsgBox \"One\"", "'    MsgBox \"One\""}}},
        EditCase{"AtTheStart", kModule, {{"Sub A()", "MsgBox 1\nSub A()"}}},
        EditCase{"AtTheEnd", kModule, {{"End Sub\n", "End Sub\nMsgBox \"x\""}}},
        EditCase{"TheWholeText", kModule, {{kModule, "MsgBox \"Only\"\n"}}},
        EditCase{"AnUnderscoreRightAfterALiteral",
                 "x = Foo(\"T\"_\nMsgBox \"a\", vbYesNo)\nMsgBox \"b\"\n",
                 {{"vbYesNo", "vbYes"}, {"\"b\"", "\"c\""}}},
        EditCase{"ARefusedCall", kModule, {{"vbYesNo", "80"}, {"80", "vbYesNo"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Random edits of a module made of the pieces that change how calls read: continuations, line
// ends of each kind, quotes, comments and build-up lines; every one is checked against the
// whole text read afresh.
TEST(SourceFileEdits, RandomEditsReadAsTheWholeText) {
  // A fixed seed repeats the same edits on every run, so the edit number in a failure message
  // leads back to the same state.
  constexpr unsigned kSeed = 20260;
  constexpr int kEdits = 1500;
  const std::vector<std::string> pieces = {
      "MsgBox \"a\", vbYesNo\n",
      " _\n",
      "\n",
      "\r\n",
      "\r",
      "\"",
      "'",
      "Msg = \"x\"\n",
      "Dim Msg As String\n",
      "MsgBox Msg\n",
      "x = MsgBox(\"q\", 4)\n",
      "    ",
      ":",
      "MsgBox ",
      "Msg = Msg + \"y\"\n",
      "VBA.",
      "Rem ",
      "vbCritical",
      ", \"T\"",
      "80",
  };
  std::mt19937 random(kSeed);
  std::string text(kModule);
  SourceFile file = Whole(text);
  for (int i = 0; i < kEdits; ++i) {
    // The end of the text is a possible position too, and adding one keeps the divisor above zero
    // when the text is empty.
    const std::size_t begin = random() % (text.size() + 1);
    // Removes up to five bytes, cut off at the end of the text.
    const std::size_t end = std::min(text.size(), begin + random() % 6);
    // About a third of the edits insert nothing and only delete.
    const std::string inserted = random() % 3 == 0 ? "" : pieces[random() % pieces.size()];
    text.replace(begin, end - begin, inserted);
    SourceFile::Failure failure;
    ASSERT_TRUE(file.Edit(begin, end, inserted, "M.bas", failure)) << failure.Sentence;
    // Stops at the first difference, because every later edit would build on the same wrong state.
    ASSERT_EQ(Calls(file), Calls(Whole(text)))
        << "edit " << i << " (seed " << kSeed << ") at " << begin << "-" << end << " with "
        << ::testing::PrintToString(inserted) << " in\n"
        << text;
    // The text is read whole after each edit, so its size is kept in bounds. The string and the
    // file have to be reset together, or the next offsets would not fit both.
    if (text.size() > 4000) {
      text = kModule;
      file = Whole(text);
    }
  }
}

// A module that LibreOffice stores is read again whole, in the file's own places.
TEST(SourceFileEdits, AStoredModuleIsReadAgainWhole) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<script:module xmlns:script=\"http://openoffice.org/2000/script\" script:name=\"M\" "
      "script:language=\"StarBasic\">Sub A\n  MsgBox &quot;One&quot;, MB_YESNO\nEnd Sub\n"
      "</script:module>\n";
  SourceFile file = Whole(text);
  // The first "One" is the message itself, between its escaped quotes.
  const std::size_t at = text.find("One");
  text.replace(at, 3, "Two");
  SourceFile::Failure failure;
  const auto edit = file.Edit(at, at + 3, "Two", "M.xba", failure);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->Whole);
  EXPECT_EQ(Calls(file), Calls(Whole(text)));
}

}  // namespace
