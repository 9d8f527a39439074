/*
 * Checks the lines that BuildMsgBoxCode writes around a MsgBox call and the way ContinueLine
 * splits a line over a given length. Tables pin the exact output for chosen settings, while a
 * seeded random run checks what must hold for any message: line length, number of lines, and the
 * values the reader gets back from the pasted code. A long statement is split by continuations or,
 * past what these can hold, by building its texts up in variables first. Joined undoes the former
 * and MessageOfVariable the latter, and the index that MessageOfVariable hands back is where the
 * statement itself starts.
 */
#include "StatementCode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "LineContinuation.h"
#include "ReadBack.h"

namespace tarvix {
namespace {

using Lines = std::vector<std::string>;

// `buttons` is the number MsgBox itself takes: 0 for OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3
// Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel. `lines` is the whole output, so the lines that hold
// nothing but indentation count as well.
struct FormCase {
  const char* name;
  Dialect dialect;
  ResultForm form;
  std::int32_t buttons;
  Lines lines;
};

// In the LibreOffice rows the answer 0 counts as Cancel when Cancel is among the buttons: a Select
// lists it in the Cancel case, and an Assign adds a line that turns 0 into IDCANCEL. An If
// compares with the first button alone, so 0 already fails the test and needs no line of its own.
TEST(BuildMsgBoxCode, WritesTheCallInsideCodeThatHandlesTheAnswer) {
  const FormCase cases[] = {
      {"vb4 statement",
       Dialect::Vb4,
       ResultForm::Statement,
       0,
       {R"(MsgBox "m" , vbCritical , "Dialog")"}},
      {"vb4 if",
       Dialect::Vb4,
       ResultForm::If,
       4,
       {R"(If MsgBox("m" , vbCritical+vbYesNo , "Dialog") = vbYes Then)", "    ", "End If"}},
      {"libreoffice if",
       Dialect::LibreOffice,
       ResultForm::If,
       2,
       {R"(If MsgBox("m" , MB_ICONSTOP+MB_ABORTRETRYIGNORE , "Dialog") = IDABORT Then)", "    ",
        "End If"}},
      {"vb6 select",
       Dialect::Vb6,
       ResultForm::Select,
       3,
       {R"(Select Case MsgBox("m" , vbCritical+vbYesNoCancel , "Dialog"))", "    Case vbYes",
        "        ", "    Case vbNo", "        ", "    Case vbCancel", "        ", "End Select"}},
      {"libreoffice select",
       Dialect::LibreOffice,
       ResultForm::Select,
       5,
       {R"(Select Case MsgBox("m" , MB_ICONSTOP+MB_RETRYCANCEL , "Dialog"))", "    Case IDRETRY",
        "        ", "    Case IDCANCEL, 0", "        ", "End Select"}},
      {"libreoffice select without Cancel",
       Dialect::LibreOffice,
       ResultForm::Select,
       4,
       {R"(Select Case MsgBox("m" , MB_ICONSTOP+MB_YESNO , "Dialog"))", "    Case IDYES",
        "        ", "    Case IDNO", "        ", "End Select"}},
      {"libreoffice if with Cancel",
       Dialect::LibreOffice,
       ResultForm::If,
       1,
       {R"(If MsgBox("m" , MB_ICONSTOP+MB_OKCANCEL , "Dialog") = IDOK Then)", "    ", "End If"}},
      {"vb4 select of OK alone",
       Dialect::Vb4,
       ResultForm::Select,
       0,
       {R"(Select Case MsgBox("m" , vbCritical , "Dialog"))", "    Case vbOK", "        ",
        "End Select"}},
      {"vb4 assign",
       Dialect::Vb4,
       ResultForm::Assign,
       1,
       {"Dim Answer As Integer", R"(Answer = MsgBox("m" , vbCritical+vbOKCancel , "Dialog"))"}},
      {"vb6 assign",
       Dialect::Vb6,
       ResultForm::Assign,
       0,
       {"Dim Answer As VbMsgBoxResult", R"(Answer = MsgBox("m" , vbCritical , "Dialog"))"}},
      {"libreoffice assign",
       Dialect::LibreOffice,
       ResultForm::Assign,
       0,
       {"Dim Answer As Integer", R"(Answer = MsgBox("m" , MB_ICONSTOP , "Dialog"))"}},
      {"libreoffice assign with Cancel",
       Dialect::LibreOffice,
       ResultForm::Assign,
       3,
       {"Dim Answer As Integer", R"(Answer = MsgBox("m" , MB_ICONSTOP+MB_YESNOCANCEL , "Dialog"))",
        "If Answer = 0 Then Answer = IDCANCEL"}},
  };
  for (const auto& c : cases) {
    BuilderSettings settings = InitialBuilderSettings();
    settings.MessageText = "m";
    settings.ButtonsStyle = c.buttons;
    // With a line length of 0 the lines come back unsplit, so the table can hold each one as a
    // single string.
    const CodeResult code = BuildMsgBoxCode(settings, {c.dialect, c.form, 0});
    EXPECT_EQ(code.Outcome, StatementOutcome::Built) << c.name;
    EXPECT_EQ(code.Lines, c.lines) << c.name;
  }
}

// The empty message decides before the form and the line length do: even a Select, which otherwise
// gives several lines, yields none.
TEST(BuildMsgBoxCode, BuildsNothingForAnEmptyMessage) {
  BuilderSettings settings = InitialBuilderSettings();
  settings.MessageText.clear();
  const CodeResult code = BuildMsgBoxCode(settings, {Dialect::Vb6, ResultForm::Select, 80});
  EXPECT_EQ(code.Outcome, StatementOutcome::EmptyMessage);
  EXPECT_TRUE(code.Lines.empty());
}

// The statement as one line again: continuations dropped with the indentation after them.
std::string Joined(const Lines& lines) {
  // `lines` must hold at least one line. The first is taken with its own indentation; only the
  // ones after it lose theirs.
  std::string joined = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(joined.ends_with(" _")) << joined;
    // Only the two characters \" _\" go. A blank in front of them belongs to the statement:
    // \"MsgBox  _\" leaves \"MsgBox \", ready for the literal on the next line.
    joined.resize(joined.size() - 2);
    EXPECT_TRUE(lines[i].starts_with("    ")) << lines[i];
    joined += lines[i].substr(4);
  }
  return joined;
}

// The message of a `Msg` build-up, as one expression.
std::string MessageOfVariable(const Lines& lines, std::size_t& next) {
  EXPECT_EQ(lines[0], "Dim Msg As String");
  std::string expression;
  // `next` starts after the Dim line and stops at the first line that assigns nothing to `Msg`,
  // which is how the caller learns where the statement begins.
  for (next = 1; next < lines.size(); ++next) {
    const std::string& line = lines[next];
    // This longer prefix has to be tested first, because such a line also starts with \"Msg = \"
    // and would put the variable's own name into the expression.
    if (line.starts_with("Msg = Msg ")) {
      // The ten characters cut are \"Msg = Msg \"; the operator after them stays and joins this
      // part to the one before.
      expression += line.substr(10);
    } else if (line.starts_with("Msg = ")) {
      expression += line.substr(6);
    } else {
      break;
    }
  }
  return expression;
}

// `length` is in characters, not bytes. The text can come out one longer, as the piece \"\\r\\n\"
// adds two at once, and a length of 0 gives the empty text.
std::string RandomMessage(std::mt19937& random, std::size_t length) {
  // Quotes and line breaks become chr terms between literals, the multi-byte pieces make byte and
  // character counts differ, and the comma and plus look like separators while being plain text.
  static const char* const kPieces[] = {"a", "Z", " ", "\t", "\"",  "\r\n",
                                        "é", "€", ",", "+",  "\x01"};
  std::string text;
  while (CharacterCount(text) < length) {
    text += kPieces[random() % std::size(kPieces)];
  }
  return text;
}

TEST(BuildMsgBoxCode, KeepsEveryLineWithinTheLimitAndTheValuesAsTheyWere) {
  // The standard fixes the sequence of mt19937, and the plain remainders below add nothing that
  // varies between libraries, so a failing round comes back the same everywhere.
  std::mt19937 random(80);
  for (int round = 0; round < 600; ++round) {
    BuilderSettings settings = InitialBuilderSettings();
    // Short, long and very long messages, some of them one long literal.
    const std::size_t length = std::vector<std::size_t>{10, 200, 900, 5000}[random() % 4];
    // One message in four is a run of x without a blank, quote or line break, which leaves no
    // natural place to cut it.
    settings.MessageText =
        random() % 4 == 0 ? std::string(length, 'x') : RandomMessage(random, length);
    settings.TitleText = RandomMessage(random, random() % 30);
    // Limits run from 80 to 279, so the same message length is tried with and without the need for
    // a build-up.
    const std::size_t maxLine = 80 + random() % 200;
    const Dialect dialect = Dialects()[random() % Dialects().size()];
    const std::string trace = ::testing::PrintToString(settings.MessageText.substr(0, 60)) +
                              " max " + std::to_string(maxLine);
    const CodeResult code = BuildMsgBoxCode(settings, {dialect, ResultForm::Statement, maxLine});
    ASSERT_EQ(code.Outcome, StatementOutcome::Built) << trace;
    for (const std::string& line : code.Lines) {
      ASSERT_LE(CharacterCount(line), maxLine) << trace << "\n" << line;
    }
    // Stays 0 when the code is the statement alone. Otherwise it becomes the index of the
    // statement, and the checks below use \"greater than 0\" to mean that `Msg` was built up.
    std::size_t statementAt = 0;
    if (code.Lines.front().starts_with("Dim Msg")) {
      EXPECT_EQ(testing::ReadExpression(MessageOfVariable(code.Lines, statementAt)),
                testing::AsReadBack(settings.MessageText))
          << trace;
      // A build-up is accepted only for a statement that would fill more than half of the room
      // continuations offer. With a limit of 100 that is more than 50 characters for each line a
      // statement may have.
      EXPECT_GT(CharacterCount(BuildMsgBoxStatement(settings, dialect).StatementText),
                maxLine * (MostContinuations + 1) / 2)
          << trace;
    }
    const Lines statement(code.Lines.begin() + static_cast<std::ptrdiff_t>(statementAt),
                          code.Lines.end());
    // A statement with n continuations takes n + 1 lines.
    ASSERT_LE(statement.size(), MostContinuations + 1) << trace;
    const std::string joined = Joined(statement);
    if (statementAt > 0) {
      // The separator after `Msg` is certain here, because the initial settings keep their icon
      // and so there is a style argument.
      EXPECT_TRUE(joined.starts_with("MsgBox Msg , ")) << joined;
    }
    // The code as it is pasted, continuations and the build-up of `Msg` and all.
    std::string pasted;
    for (const std::string& line : code.Lines) {
      pasted += line + "\r\n";
    }
    // ReadCallIn gives nothing for more than one call, so this also shows that the build-up lines
    // are not taken for calls.
    const auto read = testing::ReadCallIn(pasted);
    ASSERT_TRUE(read.has_value()) << trace << "\n" << joined;
    EXPECT_EQ(read->Settings.MessageText, testing::AsReadBack(settings.MessageText)) << trace;
    EXPECT_EQ(read->Settings.TitleText, testing::AsReadBack(settings.TitleText)) << trace;
    // The reader reports code as the source of the message exactly when it came through the
    // variable; a message written as literals has none.
    EXPECT_EQ(read->Sources.Message.Code.has_value(), statementAt > 0) << trace;
  }
}

// Variables are used in the order of the arguments up to the one that is too long. A help file of
// 3000 characters therefore puts the short \"m\" and \"t\" into `Msg` and `Title` too, while a
// title of 3000 leaves the short \"x.hlp\" after it in the statement.
TEST(BuildMsgBoxCode, BuildsUpATitleOrHelpFileTooLongForOneStatement) {
  struct Case {
    const char* name;
    Dialect dialect;
    std::string title;
    std::string helpFile;
    // Empty asks for the default names. A given name replaces `Msg` and becomes the prefix of the
    // others, so \"Notice\" leads to `NoticeTitle`.
    std::string_view variable;
    Lines variables;
  };
  const Case cases[] = {
      {"title", Dialect::Vb4, std::string(3000, 'T'), "", "", {"Msg", "Title"}},
      {"help file", Dialect::Vb6, "t", std::string(3000, 'H'), "", {"Msg", "Title", "HelpFile"}},
      {"libreoffice title",
       Dialect::LibreOffice,
       std::string(3000, 'T'),
       "x.hlp",
       "",
       {"Msg", "Title"}},
      {"under a name of the caller's",
       Dialect::Vb4,
       "t",
       std::string(3000, 'H'),
       "Notice",
       {"Notice", "NoticeTitle", "NoticeHelpFile"}},
      {"libreoffice under a name of the caller's",
       Dialect::LibreOffice,
       std::string(3000, 'T'),
       "",
       "Second",
       {"Second", "SecondTitle"}},
  };
  for (const auto& c : cases) {
    BuilderSettings settings = InitialBuilderSettings();
    settings.MessageText = "m";
    settings.TitleText = c.title;
    settings.HelpFileText = c.helpFile;
    // Reaches the code only in the rows with a help file; a context without one is not written.
    settings.HelpContextText = "1";
    const CodeResult code =
        BuildMsgBoxCode(settings, {c.dialect, ResultForm::Statement, 80}, c.variable);
    Lines declared;
    std::string pasted;
    for (const std::string& line : code.Lines) {
      EXPECT_LE(CharacterCount(line), 80u) << c.name << ": " << line;
      if (line.starts_with("Dim ")) {
        // The name lies between \"Dim \" and the next blank: in \"Dim Title As String\" that blank
        // is at 9, and 9 - 4 gives the five letters.
        declared.push_back(line.substr(4, line.find(' ', 4) - 4));
      }
      pasted += line + "\r\n";
    }
    // Compares order as well as names, and fails on a variable declared without need.
    EXPECT_EQ(declared, c.variables) << c.name;
    EXPECT_TRUE(code.Lines.back().starts_with("MsgBox " + c.variables.front() + " , ")) << c.name;
    const auto read = testing::ReadCallIn(pasted);
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_EQ(read->Settings.MessageText, "m") << c.name;
    EXPECT_EQ(read->Settings.TitleText, c.title) << c.name;
    // The reader follows the variable to its text, \"m\" above, and still names the variable as
    // the source.
    EXPECT_EQ(read->Sources.Message, (ArgumentSource{c.variables.front(), true})) << c.name;
  }
}

TEST(BuildMsgBoxCode, LeavesShortLinesAsTheyAre) {
  BuilderSettings settings = InitialBuilderSettings();
  const CodeResult code = BuildMsgBoxCode(settings, {Dialect::Vb4, ResultForm::If, 80});
  EXPECT_EQ(code.Lines, BuildMsgBoxCode(settings, {Dialect::Vb4, ResultForm::If, 0}).Lines);
}

TEST(CharacterCount, CountsCharactersNotBytesAtEveryLength) {
  // Lengths around the sixteen bytes counted at once, and beyond the 4080 bytes whose counts a
  // byte can hold before they are added up.
  struct CountCase {
    std::string_view unit;
    std::size_t units;
    std::size_t characters;
  };
  // A character is one code point, whatever its bytes. \"é\" takes two, so 8 of them fill sixteen
  // bytes exactly, 2040 make 4080 and 2048 go past that. The mixed unit has 1 + 2 + 3 + 4 bytes
  // but four characters, hence 2800 for 700 units.
  const CountCase cases[] = {
      {"a", 0, 0},       {"a", 15, 15},     {"a", 16, 16},     {"a", 17, 17},
      {"é", 8, 8},       {"é", 9, 9},       {"€", 11, 11},     {"𝄞", 33, 33},
      {"é", 2040, 2040}, {"é", 2048, 2048}, {"é", 5000, 5000}, {"aé€𝄞", 700, 2800},
  };
  for (const CountCase& row : cases) {
    std::string text;
    for (std::size_t i = 0; i < row.units; ++i) {
      text += row.unit;
    }
    EXPECT_EQ(CharacterCount(text), row.characters) << row.units << " x " << row.unit;
  }
}

TEST(ContinueLine, BreaksAtTermsAndCutsOnlyALiteralTooLongForALine) {
  // \"MsgBox \", the first literal with its quotes and \" _\" would come to 7 + 72 + 2 = 81
  // characters, one too many, so the literal moves to the next line whole.
  const std::string line = "MsgBox \"" + std::string(70, 'a') + "\"+chr( 13)+\"" +
                           std::string(200, 'b') + "\" , vbCritical+vbYesNo , \"T\"";
  const Lines lines = ContinueLine(line, 80);
  // A part of the cut literal has room for 71 characters: 80 less four blanks, the plus, two
  // quotes and \" _\". So 200 becomes 71 + 71 + 58. The last line shows five blanks, four of
  // indentation and the separator's own.
  const Lines expected = {
      "MsgBox  _",
      "    \"" + std::string(70, 'a') + "\" _",
      "    +chr( 13) _",
      "    +\"" + std::string(71, 'b') + "\" _",
      "    +\"" + std::string(71, 'b') + "\" _",
      "    +\"" + std::string(58, 'b') + "\" _",
      "     , vbCritical+vbYesNo , \"T\"",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ContinueLine, CutsALiteralAfterABlankInTheLastThirdOfTheLine) {
  struct Case {
    const char* name;
    std::string literal;
    Lines expected;
  };
  const std::string a60(60, 'a');
  // A first part holds up to 72 characters, as it has no plus. The blank after 60 letters ends its
  // line at 69 characters, late enough to cut there. The blank after 20 would end it at 29, short
  // of the 54 where the last third begins, so that line is filled instead. A blank that is
  // character 73 just starts the next part.
  const Case cases[] = {
      {"a blank late in the line",
       a60 + " " + std::string(100, 'b'),
       {"MsgBox  _", "    \"" + a60 + " \" _", "    +\"" + std::string(71, 'b') + "\" _",
        "    +\"" + std::string(29, 'b') + "\""}},
      {"the blank just past the line",
       std::string(72, 'a') + " " + std::string(10, 'b'),
       {"MsgBox  _", "    \"" + std::string(72, 'a') + "\" _",
        "    +\" " + std::string(10, 'b') + "\""}},
      {"a blank only in the first two thirds",
       std::string(20, 'a') + " " + std::string(100, 'b'),
       {"MsgBox  _", "    \"" + std::string(20, 'a') + " " + std::string(51, 'b') + "\" _",
        "    +\"" + std::string(49, 'b') + "\""}},
      {"no blank",
       std::string(100, 'c'),
       {"MsgBox  _", "    \"" + std::string(72, 'c') + "\" _",
        "    +\"" + std::string(28, 'c') + "\""}},
      {"a blank beyond ASCII letters",
       std::string(30, 'a') + std::string("\u00e9\u20ac") + std::string(30, 'a') + " " +
           std::string(40, 'd'),
       {"MsgBox  _",
        "    \"" + std::string(30, 'a') + "\u00e9\u20ac" + std::string(30, 'a') + " \" _",
        "    +\"" + std::string(40, 'd') + "\""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContinueLine("MsgBox \"" + c.literal + "\"", 80), c.expected) << c.name;
  }
}

TEST(ContinueLine, CutsALongMessageOfWordsOnlyBetweenWords) {
  std::string words;
  // With its blank a word has at most eight characters here, so the last third of a line, 26
  // characters at a limit of 80, has a blank to cut at.
  for (int n = 0; words.size() < 2000; ++n) {
    words += "word" + std::to_string(n) + " ";
  }
  for (const std::size_t maxLine : {80, 100, 255}) {
    const Lines lines = ContinueLine("MsgBox \"" + words + "\" , vbCritical , \"T\"", maxLine);
    // Stops before the last line, since the check looks at the line after the current one.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      EXPECT_LE(lines[i].size(), maxLine);
      // Cut at a blank: the blank ends this line's part or begins the next one's.
      if (lines[i].ends_with("\" _") && i > 0) {
        EXPECT_TRUE(lines[i].ends_with(" \" _") || lines[i + 1].starts_with("    +\" "));
        // The shortest line allowed is 54 at a limit of 80 and 170 at 255. The bytes can be
        // counted directly because the text is all ASCII.
        EXPECT_GE(lines[i].size(), maxLine - maxLine / 3);
      }
    }
  }
}

TEST(ContinueLine, KeepsTheStyleSumOnOneLineWhereItFits) {
  struct Case {
    const char* name;
    std::string line;
    std::size_t maxLine;
    Lines expected;
  };
  const std::string x50 = "\"" + std::string(50, 'x') + "\"";
  const std::string flags =
      "vbExclamation+vbAbortRetryIgnore+vbDefaultButton4+vbSystemModal+vbMsgBoxHelpButton+"
      "vbMsgBoxSetForeground+vbMsgBoxRight+vbMsgBoxRtlReading";
  // A sum that does not fit behind the message moves down whole, with its separator. Only one
  // longer than a line is cut: the first part ends at 72 characters, and vbMsgBoxHelpButton with
  // its plus would make it 91. The second part comes to exactly 80 with its \" _\", so the limit
  // itself is still allowed.
  const Case cases[] = {
      {"the sum after the message",
       "MsgBox " + x50 + " , vbQuestion+vbYesNo+vbDefaultButton2 , \"T\"",
       80,
       {"MsgBox " + x50 + " _", "     , vbQuestion+vbYesNo+vbDefaultButton2 , \"T\""}},
      {"in LibreOffice's names",
       "If MsgBox(" + x50 + " , MB_ICONQUESTION+MB_YESNO+MB_DEFBUTTON2) = IDYES Then",
       80,
       {"If MsgBox(" + x50 + " _", "     , MB_ICONQUESTION+MB_YESNO+MB_DEFBUTTON2) = IDYES Then"}},
      {"a sum longer than a line, cut before its last + that fits",
       "MsgBox \"x\" , " + flags + " , \"T\"",
       80,
       {"MsgBox \"x\" _",
        "     , vbExclamation+vbAbortRetryIgnore+vbDefaultButton4+vbSystemModal _",
        "    +vbMsgBoxHelpButton+vbMsgBoxSetForeground+vbMsgBoxRight+vbMsgBoxRtlReading _",
        "     , \"T\""}},
      {"a help context's sum",
       "MsgBox " + x50 + " , 16 , \"T\" , \"H\" , IDH_BASE + 12",
       80,
       {"MsgBox " + x50 + " , 16 , \"T\" , \"H\" _", "     , IDH_BASE + 12"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContinueLine(c.line, c.maxLine), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarvix
