/*
 * Checks how the Basic dialect of a document is decided from a setting, a stored flag and the
 * marks in its text. DetectDialect takes a whole text at once, and the table covers it. CountMarks
 * and DecideDialect split the same decision in two, so that an edit can update the counts without
 * a new count of the whole text. Vb4 is the outcome when nothing speaks for another dialect.
 */
#include "DocumentDialect.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvix::lsp {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so it stands outside the one below. It makes a failed comparison readable.
void PrintTo(const DocumentDialect& dialect, std::ostream* out) {
  *out << DialectName(dialect.Language) << (dialect.VbaSupport ? " with VBA support" : "");
}

namespace {

struct DialectCase {
  std::string_view Name;
  std::string_view Source;
  bool Stored;
  std::optional<Dialect> Setting;
  DocumentDialect Expected;
};

class DialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(DialectTest, ComesFromTheSettingElseTheText) {
  const DialectCase& c = GetParam();
  EXPECT_EQ(DetectDialect(c.Source, c.Stored, c.Setting), c.Expected);
}

constexpr DocumentDialect kVb4{Dialect::Vb4, false};
constexpr DocumentDialect kVb6{Dialect::Vb6, false};
constexpr DocumentDialect kLibreOffice{Dialect::LibreOffice, false};
constexpr DocumentDialect kVbaSupport{Dialect::LibreOffice, true};

// The cases also settle which sign wins. A setting beats the header but leaves VBA support as the
// text has it, and the marks of a VB export beat MB constants. Such a constant counts in upper or
// lower case and outside a call, but not in a literal or a comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialectTest,
    ::testing::Values(
        DialectCase{"NothingSaysSo", "Sub A\n  MsgBox \"x\", vbYesNo\nEnd Sub\n", false, {}, kVb4},
        DialectCase{"LibreOfficeHeader",
                    "REM  *****  BASIC  *****\n\nSub Main\nEnd Sub\n",
                    false,
                    {},
                    kLibreOffice},
        DialectCase{
            "HeaderInAnyCase", "rem  *****  basic  *****  \r\nSub Main\n", false, {}, kLibreOffice},
        DialectCase{"StoredModule", "Sub Main\nEnd Sub\n", true, {}, kLibreOffice},
        DialectCase{"VbaSupport", "Option VBASupport 1\nSub A\nEnd Sub\n", false, {}, kVbaSupport},
        DialectCase{"VbaSupportOff", "Option VBASupport 0\nSub A\nEnd Sub\n", false, {}, kVb4},
        DialectCase{"VbaSupportInAComment", "' Option VBASupport 1\n", false, {}, kVb4},
        DialectCase{
            "MbConstant", "Sub A\n  MsgBox \"x\", mb_yesno\nEnd Sub\n", false, {}, kLibreOffice},
        DialectCase{
            "MbConstantOutsideACall", "Const Style = MB_ICONSTOP\n", false, {}, kLibreOffice},
        DialectCase{"MbInALiteral", "s = \"MB_YESNO\" ' MB_OK\n", false, {}, kVb4},
        DialectCase{"MbWordThatIsNoConstant", "MB_Total = 1\n", false, {}, kVb4},
        DialectCase{"ExportFromVbWithMbConstants",
                    "Attribute VB_Name = \"Module1\"\nSub A\n  MsgBox \"x\", MB_YESNO\nEnd Sub\n",
                    false,
                    {},
                    kVb4},
        DialectCase{"VbClassFile", "VERSION 1.0 CLASS\nBEGIN\nEND\nx = MB_OK\n", false, {}, kVb4},
        DialectCase{"SettingWins", "REM  *****  BASIC  *****\n", false, Dialect::Vb6, kVb6},
        DialectCase{"SettingKeepsVbaSupport", "Option VBASupport 1\n", false, Dialect::LibreOffice,
                    kVbaSupport}),
    [](const auto& info) { return std::string(info.param.Name); });

// An edit takes out what its old lines counted and adds what its new ones count.
TEST(DialectMarksOfEdits, AddUpToTheWholeText) {
  // The first line counts once as VBA support, the second as two constants. Taking out the old
  // second line and adding the new one leaves 1 and 0, as a fresh count of the edited text would.
  DialectMarks marks = CountMarks("Option VBASupport 1\nx = MB_OK + MB_YESNO\n");
  EXPECT_EQ(marks.VbaSupport, 1);
  EXPECT_EQ(marks.MbConstants, 2);
  marks -= CountMarks("x = MB_OK + MB_YESNO\n");
  marks += CountMarks("x = 0\n");
  EXPECT_EQ(marks.MbConstants, 0);
  EXPECT_EQ(DecideDialect("Option VBASupport 1\n", marks, false, std::nullopt), kVbaSupport);
}

}  // namespace
}  // namespace tarvix::lsp
