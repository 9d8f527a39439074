/*
 * Checks how an edit is placed in a user's code: finding the statement around a cursor, turning
 * offsets into lines and columns, choosing a call, and building the edit that replaces or inserts
 * one. StatementAround works on offsets into plain text. The later steps take a CodeAround, which
 * pairs a piece of code with the place where it begins and the cursor's place, so the edits come
 * out in the coordinates of the whole document.
 */
#include "CodePlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvix {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below.
void PrintTo(const SourcePlace& place, std::ostream* out) {
  *out << place.Line << ":" << place.Column;
}

void PrintTo(const CodeEdit& edit, std::ostream* out) {
  PrintTo(edit.Begin, out);
  *out << "-";
  // PrintToString escapes line breaks and tabs, so edits that differ only in "\n" and "\r\n" can
  // be told apart in a failure.
  PrintTo(edit.End, out);
  *out << " " << ::testing::PrintToString(edit.Expected) << " -> "
       << ::testing::PrintToString(edit.Text);
}

namespace {

std::string_view SpanText(std::string_view text, SourceSpan span) {
  return text.substr(span.Begin, span.End - span.Begin);
}

struct AroundCase {
  std::string_view Name;
  std::string_view Text;
  // The cursor stands at the first `|`, which is taken out of the text.
  std::string_view Statement;
};

class StatementAroundTest : public ::testing::TestWithParam<AroundCase> {};

TEST_P(StatementAroundTest, GivesTheWholeStatementOfTheCursor) {
  // The row holds only a view, so the marker is cut from a copy. The cursor's offset stays right
  // because nothing before the marker moves.
  std::string text(GetParam().Text);
  const std::size_t cursor = text.find('|');
  // A row without a marker would make find return npos, and erase would then throw.
  text.erase(cursor, 1);
  EXPECT_EQ(SpanText(text, StatementAround(text, cursor)), GetParam().Statement);
}

// A statement spans lines joined by an underscore that follows a blank, even with blanks after it;
// the underscore of "a_" is part of a name and joins nothing. A cursor at the end of a line still
// belongs to that line. The row names become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementAroundTest,
    ::testing::Values(AroundCase{"OneLine", "a = 1\nMsg|Box \"x\"\nb = 2", "MsgBox \"x\""},
                      AroundCase{"CursorAtLineEnd", "a = 1\nMsgBox \"x\"|\nb = 2", "MsgBox \"x\""},
                      AroundCase{"ContinuedDown", "MsgBox| \"x\", _\n    vbYesNo\nb",
                                 "MsgBox \"x\", _\n    vbYesNo"},
                      AroundCase{"ContinuedUp", "a\nMsgBox \"x\", _\r\n  _\r\n    vb|YesNo\r\nb",
                                 "MsgBox \"x\", _\r\n  _\r\n    vbYesNo"},
                      AroundCase{"BlanksAfterTheUnderscore", "MsgBox _  \n|\"x\"",
                                 "MsgBox _  \n\"x\""},
                      AroundCase{"UnderscoreEndingAName", "x = a_\n|MsgBox \"x\"", "MsgBox \"x\""},
                      AroundCase{"ContinuedLastLine", "MsgBox| _", "MsgBox _"},
                      AroundCase{"EmptyLine", "a\n|\nb", ""},
                      AroundCase{"LoneCarriageReturns", "a\rMsg|Box\rb", "MsgBox"},
                      AroundCase{"EmptyText", "|", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PlaceIn, CountsFromWhereTheCodeBegins) {
  const CodeAround code{"ab\r\n\xC3\xA9z", {5, 9}, {5, 9}};
  EXPECT_EQ(PlaceIn(code, 0), (SourcePlace{5, 9}));
  EXPECT_EQ(PlaceIn(code, 2), (SourcePlace{5, 11}));
  // A column counts characters, so the é of two bytes is one.
  EXPECT_EQ(PlaceIn(code, 6), (SourcePlace{6, 2}));
}

TEST(CallAtCursor, TakesTheCallTheCursorStandsInElseTheFirst) {
  const std::string text = "If MsgBox(\"a\") = vbYes Then MsgBox \"b\"";
  const auto calls = ReadMsgBoxCalls(text);
  ASSERT_EQ(calls.size(), 2U);
  // Column 36 in code that starts at column 5 is offset 31, inside the second MsgBox. The result
  // points into calls, so the vector must outlive it.
  EXPECT_EQ(CallAtCursor({text, {3, 5}, {3, 36}}, calls), &calls[1]);
  EXPECT_EQ(CallAtCursor({text, {3, 5}, {3, 8}}, calls), &calls[0]);
  EXPECT_EQ(CallAtCursor({text, {3, 5}, {9, 1}}, calls), &calls[0]);
  EXPECT_EQ(CallAtCursor({text, {3, 5}, {3, 5}}, {}), nullptr);
}

TEST(CallReplacement, ReplacesTheCallAloneInItsStatement) {
  const std::string text = "    If MsgBox(\"Save?\", vbYesNo) = vbYes Then";
  const auto calls = ReadMsgBoxCalls(text);
  ASSERT_EQ(calls.size(), 1U);
  const CodeEdit edit = CallReplacement({text, {7, 1}, {7, 1}}, calls[0].Span, "MsgBox(\"New\")");
  // The call starts at offset 7 and is 24 characters long, which gives columns 8 to 32 with the
  // end exclusive. The old text goes along as Expected.
  EXPECT_EQ(edit, (CodeEdit{{7, 8}, {7, 32}, "MsgBox(\"Save?\", vbYesNo)", "MsgBox(\"New\")"}));
}

struct InsertionCase {
  std::string_view Name;
  CodeAround Code;
  CodeEdit Edit;
};

class StatementInsertionTest : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(StatementInsertionTest, PutsTheStatementWhereTheUserWorks) {
  EXPECT_EQ(StatementInsertion(GetParam().Code, "MsgBox \"x\""), GetParam().Edit);
}

// A blank line is filled at its end, with no line break added. Otherwise the new line goes after
// the last line of the statement, repeats the indent of its first line and uses the line end found
// in the code, or "\n" when there is none. Code that starts mid-line, as after a selection, gets
// no indent from its column.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementInsertionTest,
    ::testing::Values(InsertionCase{"EmptyLineAtTheCursor",
                                    {"", {4, 1}, {4, 1}},
                                    {{4, 1}, {4, 1}, "", "MsgBox \"x\""}},
                      InsertionCase{"BlankLineAtTheCursor",
                                    {"    ", {4, 1}, {4, 5}},
                                    {{4, 5}, {4, 5}, "", "MsgBox \"x\""}},
                      InsertionCase{"AfterTheStatementIndentedLikeIt",
                                    {"    a = 1 _\n      + 2", {2, 1}, {2, 3}},
                                    {{3, 10}, {3, 10}, "", "\n    MsgBox \"x\""}},
                      InsertionCase{"WithTheLineEndTheCodeUses",
                                    {"\ta = _\r\n1", {1, 1}, {1, 1}},
                                    {{2, 2}, {2, 2}, "", "\r\n\tMsgBox \"x\""}},
                      InsertionCase{"AfterASelectionMidLine",
                                    {"b = 2", {1, 7}, {1, 12}},
                                    {{1, 12}, {1, 12}, "", "\nMsgBox \"x\""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReplacingEdit, ReplacesWhatTheLastCopyPutThere) {
  const CodeEdit done{{3, 10}, {3, 10}, "", "\n    MsgBox \"x\""};
  EXPECT_EQ(ReplacingEdit(done, "\n    MsgBox \"y\""),
            (CodeEdit{{3, 10}, {4, 15}, "\n    MsgBox \"x\"", "\n    MsgBox \"y\""}));
}

}  // namespace
}  // namespace tarvix
