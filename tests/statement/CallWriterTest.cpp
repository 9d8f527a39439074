/*
 * Feeds Basic source to ReadOneMsgBoxCall, hands the call it finds to WriteMsgBoxCall with a
 * target dialect, and compares the text, the refusal and the mark for dropped help. One loop runs
 * the whole table, so a row fails either in reading or in writing.
 */
#include "CallWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tarvix {
namespace {

struct WriteCase {
  std::string_view source;
  Dialect dialect;
  // Null where the writer refuses the call; refusal then holds the exact reason. Rows with text
  // keep refusal empty.
  std::optional<std::string_view> text;
  std::string_view refusal = "";
  bool helpLeftOut = false;
};

TEST(WriteMsgBoxCall, WritesAReadCallInItsFormAndTheDialectAskedFor) {
  using enum Dialect;
  // Styles are taken apart and named again: 16 + 4 becomes vbCritical+vbYesNo, and 768 is written
  // before the flag it followed in the source. A style of 0 drops its argument, but an argument
  // skipped between commas keeps its place.
  const WriteCase cases[] = {
      {R"(msgbox "Hi", 16 + 4, "T")", Vb4, R"(MsgBox "Hi" , vbCritical+vbYesNo , "T")"},
      {R"(MsgBox("x", 16))", Vb4, R"(MsgBox "x" , vbCritical)"},
      {R"(If MsgBox("x", MB_YESNO) = IDYES Then)", Vb4, R"(MsgBox("x" , vbYesNo))"},
      {R"(VBA.MsgBox "x", vbInformation)", Vb6, R"(VBA.MsgBox "x" , vbInformation)"},
      {R"(VBA.MsgBox "x", vbInformation)", LibreOffice, R"(MsgBox "x" , MB_ICONINFORMATION)"},
      {R"(MsgBox "", 0)", Vb4, R"(MsgBox "")"},
      {R"(MsgBox "a" & vbCrLf & "b")", Vb4, R"(MsgBox "a"+chr( 13)+"b")"},
      {R"(MsgBox ((a), 16))", Vb4, R"(MsgBox((a) , vbCritical))"},
      {R"(MsgBox (a) & b)", Vb4, R"(MsgBox((a) & b))"},
      {"MsgBox \"File \" & _\n  sName, , GetTitle()", Vb4,
       "MsgBox \"File \" & _\n  sName ,  , GetTitle()"},
      {R"(MsgBox s, , , HelpFile:=sFile, Context:=7)", Vb6, R"(MsgBox s ,  ,  , sFile , 7)"},
      {R"(MsgBox "x", 16, "T", "A.HLP", 7)", LibreOffice, R"(MsgBox "x" , MB_ICONSTOP , "T")", "",
       true},
      {R"(MsgBox "x", vbDefaultButton4)", LibreOffice, std::nullopt,
       "has the fourth default button, which LibreOffice Basic has no constant for"},
      {R"(MsgBox "x", vbMsgBoxRtlReading)", Vb4, std::nullopt,
       "has the flag vbMsgBoxRtlReading, which VB4 has no constant for"},
      {R"(MsgBox "x", vbMsgBoxRtlReading + 768)", Vb6,
       R"(MsgBox "x" , vbDefaultButton4+vbMsgBoxRtlReading)"},
  };
  for (const WriteCase& row : cases) {
    SCOPED_TRACE(row.source);
    const auto read = ReadOneMsgBoxCall(row.source);
    // Stops the test here, because the next line dereferences both.
    ASSERT_TRUE(read && read->Call);
    const WrittenCall written = WriteMsgBoxCall(*read->Call, row.dialect);
    EXPECT_EQ(written.Text, row.text);
    EXPECT_EQ(written.Refusal.value_or(""), row.refusal);
    EXPECT_EQ(written.HelpLeftOut, row.helpLeftOut);
  }
}

}  // namespace
}  // namespace tarvix
