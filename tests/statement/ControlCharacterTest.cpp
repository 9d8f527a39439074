/*
 * Checks that control characters leave the string quotes and become chr terms, in the message as
 * in the title and help file. Fixed rows pin the exact spelling, then a sweep and random texts
 * compare BuildMessageExpression with ExpressionByteByByte, a second way to get the same
 * expression. The last test also scans finished statements for raw control bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "BuilderSettings.h"
#include "ByteWiseExpression.h"
#include "Statement.h"

namespace tarvix {
namespace {

using namespace std::string_literals;

using testing::ExpressionByteByByte;

TEST(ControlCharacters, EachBecomesATermOfItsOwn) {
  // "\r\n" becomes the single term chr( 13), while a tab stays inside the quotes. The s suffix
  // keeps a zero byte from ending the text early.
  const std::pair<std::string, const char*> cases[] = {
      {"\x01", "+chr( 1)"},
      {"a\0b"s, R"("a"+chr( 0)+"b")"},
      {"\x7f", "+chr( 127)"},
      {"\x1b[2J", R"(+chr( 27)+"[2J")"},
      {"\r\n\x01\x1f", "+chr( 13)+chr( 1)+chr( 31)"},
      {"a\x0b\x0c", R"("a"+chr( 11)+chr( 12))"},
      {"\t\x08\t", "\"\t\"+chr( 8)+\"\t\""},
      {"x\x7f\"\x7f", R"("x"+chr( 127)+chr( 34)+chr( 127))"},
  };
  for (const auto& [text, expression] : cases) {
    EXPECT_EQ(BuildMessageExpression(text), expression) << ::testing::PrintToString(text);
  }
}

TEST(ControlCharacters, AreTermsInTitleAndHelpFileToo) {
  BuilderSettings settings = InitialBuilderSettings();
  settings.MessageText = "m\x07";
  settings.TitleText = "t\x1b";
  // A control character at the start keeps its leading plus in a later argument too, hence ",
  // +chr( 0)" in the statement.
  settings.HelpFileText = "\0h.hlp"s;
  settings.HelpContextText = "1";
  EXPECT_EQ(BuildMsgBoxStatement(settings).StatementText,
            R"(MsgBox "m"+chr( 7) , vbCritical , "t"+chr( 27) , +chr( 0)+"h.hlp" , 1)");
}

// Every term character at every place around the block edges and the end of the text.
TEST(ControlCharacters, MatchTheByteWiseFormWhereverTheyFall) {
  for (int code = 0; code < 0x80; ++code) {
    const std::string character(1, static_cast<char>(code));
    for (std::size_t before = 0; before <= 40; ++before) {
      // Lengths just below, at and above 16 put the character on both sides of a 16-byte edge, and
      // before moves it past 32 as well.
      for (const std::size_t after : {0, 1, 15, 16, 17, 33}) {
        const std::string text = std::string(before, 'a') + character + std::string(after, 'b');
        ASSERT_EQ(BuildMessageExpression(text), ExpressionByteByByte(text))
            << ::testing::PrintToString(text);
      }
    }
  }
}

TEST(ControlCharacters, NeverReachTheStatementRaw) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(12);
  for (int round = 0; round < 400; ++round) {
    std::string text(random() % 200, 'x');
    for (char& c : text) {
      // Mostly controls, with plain, quote and multi-byte bytes among them.
      const unsigned pick = random() % 40;
      // Picks 0 to 31 are the controls, 32 stands for 0x7F, and 33 to 39 index the seven bytes of
      // the string. The two bytes of é are drawn separately, so broken UTF-8 occurs too.
      c = pick < 33 ? static_cast<char>(pick == 32 ? 0x7F : pick) : "a\"\xc3\xa9 zz"[pick - 33];
    }
    ASSERT_EQ(BuildMessageExpression(text), ExpressionByteByByte(text))
        << ::testing::PrintToString(text);
    BuilderSettings settings = InitialBuilderSettings();
    // The added letters keep the message and help file from being empty when the random length is
    // 0; the title may be.
    settings.MessageText = text + "m";
    settings.TitleText = text;
    settings.HelpFileText = text + "h";
    const std::string statement = BuildMsgBoxStatement(settings).StatementText;
    for (const char c : statement) {
      // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
      // controls. Tab is the one control allowed raw.
      ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t') << statement;
      ASSERT_NE(static_cast<unsigned char>(c), 0x7F) << statement;
    }
  }
}

}  // namespace
}  // namespace tarvix
