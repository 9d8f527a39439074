/*
 * Checks the one-line MsgBox statement and the string expressions inside it. Tables pin the text
 * for chosen settings, and BuildMessageExpression is compared with ExpressionByteByByte, which
 * must give the same result for the same bytes. The last test goes the other way: it builds
 * statements from random texts, has the reader read them, and expects the settings back without
 * their line feeds. Two rules run through all of it: quotes and carriage returns become chr terms,
 * and line feeds vanish.
 */
#include "Statement.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BuilderSettings.h"
#include "ByteWiseExpression.h"
#include "ReadBack.h"
#include "StyleTables.h"

namespace tarvix {
namespace {

constexpr char kCrLf[] = "\r\n";

// `change` is applied to a fresh copy of the initial settings, so a row states only what differs
// from them.
struct StatementCase {
  const char* name;
  std::function<void(BuilderSettings&)> change;
  const char* statement;
  bool helpContextMissing = false;
};

// Picks the icon by its place in the icon table rather than by its style value; in the rows below
// 2 gives vbQuestion, 4 vbInformation and 5 no icon. The position must exist in the table, as the
// result is dereferenced directly.
void Position(BuilderSettings& s, int position) {
  s.IconStyle = *IconValueAt(position);
}

TEST(BuildMsgBoxStatement, WritesTheStatementForEachSetting) {
  // An empty argument keeps its place while something follows it, which shows as two blanks
  // between commas. Empty arguments at the end go together with their separators.
  const StatementCase cases[] = {
      {"initial", [](auto&) {}, R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")"},
      {"one line break",
       [](auto& s) { s.MessageText = std::string("Your Dialog") + kCrLf + "Message here."; },
       R"(MsgBox "Your Dialog"+chr( 13)+"Message here." , vbCritical , "Dialog")"},
      {"two line breaks",
       [](auto& s) {
         // Each CR LF gives one chr( 13), from the CR; the LF adds nothing.
         s.MessageText = std::string("Your Dialog") + kCrLf + kCrLf + "Message here.";
       },
       R"(MsgBox "Your Dialog"+chr( 13)+chr( 13)+"Message here." , vbCritical , "Dialog")"},
      {"quoted word", [](auto& s) { s.MessageText = R"(Your "Dialog" Message here.)"; },
       R"(MsgBox "Your "+chr( 34)+"Dialog"+chr( 34)+" Message here." , vbCritical , "Dialog")"},
      {"leading line break",
       [](auto& s) { s.MessageText = std::string(kCrLf) + "Your Dialog Message here."; },
       R"(MsgBox +chr( 13)+"Your Dialog Message here." , vbCritical , "Dialog")"},
      {"whole message quoted", [](auto& s) { s.MessageText = R"("Your Dialog Message here.")"; },
       R"(MsgBox +chr( 34)+"Your Dialog Message here."+chr( 34) , vbCritical , "Dialog")"},
      {"only a line break", [](auto& s) { s.MessageText = kCrLf; },
       R"(MsgBox +chr( 13) , vbCritical , "Dialog")"},
      {"three blanks", [](auto& s) { s.MessageText = "   "; },
       R"(MsgBox "   " , vbCritical , "Dialog")"},
      {"no icon", [](auto& s) { Position(s, 5); },
       R"(MsgBox "Your Dialog Message here." ,  , "Dialog")"},
      {"every group",
       [](auto& s) {
         // The names are written in the order icon, buttons, default button, modality, joined by
         // plus signs. A group whose value is 0 adds no name.
         Position(s, 2);
         s.ButtonsStyle = 4;
         s.DefaultButtonStyle = 256;
         s.ModalityStyle = 4096;
       },
       R"(MsgBox "Your Dialog Message here." , vbQuestion+vbYesNo+vbDefaultButton2+vbSystemModal , "Dialog")"},
      {"no icon, yes/no/cancel, third",
       [](auto& s) {
         Position(s, 5);
         s.ButtonsStyle = 3;
         s.DefaultButtonStyle = 512;
       },
       R"(MsgBox "Your Dialog Message here." , vbYesNoCancel+vbDefaultButton3 , "Dialog")"},
      {"no icon, system modal",
       [](auto& s) {
         Position(s, 5);
         s.ModalityStyle = 4096;
       },
       R"(MsgBox "Your Dialog Message here." , vbSystemModal , "Dialog")"},
      {"help file and context",
       [](auto& s) {
         Position(s, 4);
         s.HelpFileText = "DEMO.HLP";
         s.HelpContextText = "12";
       },
       R"(MsgBox "Your Dialog Message here." , vbInformation , "Dialog" , "DEMO.HLP" , 12)"},
      {"help file, context missing",
       [](auto& s) {
         Position(s, 4);
         s.HelpFileText = "DEMO.HLP";
         // The statement is still built, with nothing after its last separator, and the flag tells
         // the caller that the context has to be filled in.
         s.HelpContextText = "";
       },
       R"(MsgBox "Your Dialog Message here." , vbInformation , "Dialog" , "DEMO.HLP" , )", true},
      {"no title, help file",
       [](auto& s) {
         // The empty title must hold its place here, or the help file would be read as the title.
         s.TitleText = "";
         s.HelpFileText = "DEMO.HLP";
         s.HelpContextText = "12";
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical ,  , "DEMO.HLP" , 12)"},
      {"no title, no help file, no context",
       [](auto& s) {
         s.TitleText = "";
         s.HelpContextText = "";
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical)"},
      {"context without help file is not written", [](auto& s) { s.HelpContextText = "77"; },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")"},
      {"context that names a constant stays as typed",
       [](auto& s) {
         s.HelpFileText = "DEMO.HLP";
         // The context is written without quotes, so a name stays a name in the code.
         s.HelpContextText = "HELP_TOPIC";
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog" , "DEMO.HLP" , HELP_TOPIC)"},
      // Where the plain rules would leave invalid VB.
      {"nothing after the separator",
       [](auto& s) {
         // Neither style nor title is left, so the separator after the message has to go as well.
         Position(s, 5);
         s.TitleText = "";
         s.MessageText = "x";
       },
       R"(MsgBox "x")"},
      {"message of line feeds only", [](auto& s) { s.MessageText = "\n\n"; },
       R"(MsgBox "" , vbCritical , "Dialog")"},
      {"quote and line break in the title",
       [](auto& s) { s.TitleText = std::string("A \"B\"") + kCrLf + "C"; },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "A "+chr( 34)+"B"+chr( 34)+chr( 13)+"C")"},
      {"quote in the help file",
       [](auto& s) {
         s.HelpFileText = "\"q.hlp";
         s.HelpContextText = "1";
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog" , +chr( 34)+"q.hlp" , 1)"},
      {"title and help file of line feeds only",
       [](auto& s) {
         // A lone line feed is not an empty text: the argument is written and, with the line feed
         // dropped, becomes \"\". A title that is really empty is left out instead.
         s.TitleText = "\n";
         s.HelpFileText = "\n";
         s.HelpContextText = "1";
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "" , "" , 1)"},
      {"tabs and non-ASCII stand unchanged", [](auto& s) { s.MessageText = "\tÄ€ x"; },
       "MsgBox \"\tÄ€ x\" , vbCritical , \"Dialog\""},
  };
  for (const auto& c : cases) {
    BuilderSettings settings = InitialBuilderSettings();
    c.change(settings);
    const StatementResult result = BuildMsgBoxStatement(settings);
    EXPECT_EQ(result.Outcome, StatementOutcome::Built) << c.name;
    EXPECT_EQ(result.StatementText, c.statement) << c.name;
    EXPECT_EQ(result.HelpContextMissing, c.helpContextMissing) << c.name;
  }
}

TEST(BuildMsgBoxStatement, BuildsNothingForAnEmptyMessage) {
  BuilderSettings settings = InitialBuilderSettings();
  settings.MessageText.clear();
  // A help file without a context would raise HelpContextMissing in a statement that is built; the
  // empty message keeps it from being raised at all.
  settings.HelpFileText = "DEMO.HLP";
  settings.HelpContextText.clear();
  const StatementResult result = BuildMsgBoxStatement(settings);
  EXPECT_EQ(result.Outcome, StatementOutcome::EmptyMessage);
  EXPECT_EQ(result.StatementText, "");
  EXPECT_FALSE(result.HelpContextMissing);
}

TEST(BuildMessageExpression, JoinsLiteralsAndCharacterTerms) {
  // A chr term brings its plus along even at the start, while a literal takes one only after
  // another term, so a quote before a gives +chr( 34)+\"a\". A line feed does not end a literal:
  // a, line feed, b stay together as \"ab\". A text with nothing left gives an empty expression,
  // not a pair of quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"\n", ""},
      {"a\nb", R"("ab")"},
      {"\r", "+chr( 13)"},
      {"\"", "+chr( 34)"},
      {"\r\n\"", "+chr( 13)+chr( 34)"},
      {"a\"", R"("a"+chr( 34))"},
      {"\"a", R"(+chr( 34)+"a")"},
      {"\n\"a", R"(+chr( 34)+"a")"},
      {"a\r\n\r\nb", R"("a"+chr( 13)+chr( 13)+"b")"},
      {"\"\n\"", "+chr( 34)+chr( 34)"},
  };
  for (const auto& [text, expression] : cases) {
    EXPECT_EQ(BuildMessageExpression(text), expression) << ::testing::PrintToString(text);
  }
}

using testing::ExpressionByteByByte;

// The lengths before the run move it over every offset within sixteen bytes, three times over, and
// those after it end the text just before, at and just past such a boundary. A difference that
// depends on where the special bytes fall shows up as a mismatch.
TEST(BuildMessageExpression, MatchesTheByteWiseFormWhereverTheSpecialBytesFall) {
  const char* const kRuns[] = {"\r\n",   "\r",   "\n",       "\"",      "\"\"",
                               "\r\n\"", "\n\r", "\r\r\n\n", "\"\r\n\""};
  for (const char* run : kRuns) {
    for (std::size_t before = 0; before <= 50; ++before) {
      for (const std::size_t after : {0, 1, 14, 15, 16, 17, 33}) {
        const std::string text = std::string(before, 'a') + run + std::string(after, 'b');
        EXPECT_EQ(BuildMessageExpression(text), ExpressionByteByByte(text))
            << ::testing::PrintToString(text);
      }
    }
  }
}

TEST(BuildMessageExpression, MatchesTheByteWiseFormForLongAndDenseTexts) {
  std::vector<std::string> texts;
  // Twelve bytes out for each byte in: the output outgrows its first guess several times.
  for (const char* unit : {"\"", "\r", "\r\n", "\"a", "\n"}) {
    // The line feed unit is the opposite extreme: 20000 bytes in and nothing out.
    std::string text;
    while (text.size() < 20000) {
      text += unit;
    }
    texts.push_back(text);
  }
  std::mt19937 random(1220);
  const char kBytes[] = "ab \"\r\n\xc3\xa9";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 3000, 'x');
    for (char& c : text) {
      // The subtraction leaves out the terminating zero. The two bytes of é are drawn separately,
      // so many texts are not valid UTF-8, and the two forms must agree on those as well.
      c = kBytes[random() % (sizeof kBytes - 1)];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(BuildMessageExpression(text), ExpressionByteByByte(text))
        << ::testing::PrintToString(text.substr(0, 40));
  }
}

// Random texts from the pieces that matter to the generator: ordinary letters, blanks, tabs,
// quotes, every kind of line end, and multi-byte UTF-8.
std::string RandomText(std::mt19937& random, int maxPieces) {
  // The piece \"chr( 34)\" is text that looks like a term the generator writes; it must come back
  // as those letters and not as a quote.
  static const char* const kPieces[] = {"a",    "Z", " ", "\t",   "\"", "\r", "\n",
                                        "\r\n", "é", "€", "日本", ",",  "+",  "chr( 34)"};
  // Both ends count, so 0 pieces and with them an empty text do occur. How a distribution uses the
  // generator is left to each library, so the texts of a given round can differ between them.
  std::uniform_int_distribution<int> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string text;
  for (int n = count(random); n > 0; --n) {
    text += kPieces[piece(random)];
  }
  return text;
}

TEST(BuildMsgBoxStatement, EveryTextEvaluatesBackWithoutItsLineFeeds) {
  std::mt19937 random(20261220);
  for (int round = 0; round < 5000; ++round) {
    BuilderSettings settings = InitialBuilderSettings();
    settings.MessageText = RandomText(random, 12);
    settings.TitleText = RandomText(random, 6);
    settings.HelpFileText = RandomText(random, 6);
    settings.HelpContextText = "7";
    // Without an icon the style argument is empty in these rounds, and the reader has to keep the
    // title in its place all the same.
    if (random() % 2) {
      settings.IconStyle = 0;
    }
    const std::string trace = ::testing::PrintToString(settings.MessageText) + " / " +
                              ::testing::PrintToString(settings.TitleText) + " / " +
                              ::testing::PrintToString(settings.HelpFileText);

    // Comes before the empty message is sorted out, since an empty text has an expression too, the
    // empty one, and that reads back as empty.
    EXPECT_EQ(testing::ReadExpression(BuildMessageExpression(settings.MessageText)),
              testing::AsReadBack(settings.MessageText))
        << trace;

    const StatementResult result = BuildMsgBoxStatement(settings);
    // Only a text without any bytes is refused. One of line feeds alone is built and must read
    // back as empty below.
    if (settings.MessageText.empty()) {
      EXPECT_EQ(result.Outcome, StatementOutcome::EmptyMessage) << trace;
      continue;
    }
    const auto read = testing::ReadCallIn(result.StatementText);
    ASSERT_TRUE(read.has_value()) << trace << "\n" << result.StatementText;
    EXPECT_EQ(read->Settings.MessageText, testing::AsReadBack(settings.MessageText)) << trace;
    EXPECT_EQ(read->Settings.TitleText, testing::AsReadBack(settings.TitleText)) << trace;
    EXPECT_EQ(read->Settings.HelpFileText, testing::AsReadBack(settings.HelpFileText)) << trace;
    // The original text decides, not the one read back: a help file of line feeds alone is written
    // as \"\" and keeps its context of 7.
    EXPECT_EQ(read->Settings.HelpContextText, settings.HelpFileText.empty() ? "" : "7") << trace;
    // Default sources mean that every argument was read as a constant, none as code.
    EXPECT_EQ(read->Sources, ArgumentSources{}) << trace;
    // Line breaks stand in the statement only as chr terms, so it is always a single line.
    EXPECT_EQ(result.StatementText.find_first_of("\r\n"), std::string::npos) << trace;
  }
}

}  // namespace
}  // namespace tarvix
