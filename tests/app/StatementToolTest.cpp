/*
 * Runs the statement tool as a child process, over and over, and compares its standard output, its
 * messages and its exit status with texts written out in full. Tests are mostly tables: a row
 * holds the arguments, sometimes the input, and what must come back, and a loop passes each row to
 * RunTool or ExpectEachRun. The exit statuses tie the tests together: 0 when the code was written,
 * even with a warning, 1 for an empty message, 2 for refused arguments or text, 3 for a failed
 * read and 4 for a failed write. Runs share no state, so rows and tests can stand in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatementToolRun.h"

namespace {

using tarvix::ExpectEachRun;
using tarvix::ProcessResult;
using tarvix::RunTool;
using tarvix::Stream;
using tarvix::ToolCase;

constexpr const char* kInitial = "MsgBox \"Your Dialog Message here.\" , vbCritical , \"Dialog\"\n";

TEST(StatementTool, PrintsTheStatementAndReportsAsTheBuilderDoes) {
  // The style number is the sum of the Basic constants: 64 for information, 5 for retry-cancel,
  // 512 for the third default button and 4096 for system modal give 4677. Of standard input one
  // final line end goes and no more: "a\r\n\r\n" loses its last CR LF, and the one that is left
  // becomes a single chr( 13). Input of just "\n" is therefore an empty message, which ends with
  // status 1, while a missing help context only brings a notice and keeps status 0.
  const ToolCase cases[] = {
      {"no arguments", {}, "", kInitial, "", 0},
      {"positional message", {"Hi"}, "", "MsgBox \"Hi\" , vbCritical , \"Dialog\"\n", "", 0},
      {"every choice",
       {"-m", "Go?", "-i", "question", "-b", "yes-no", "-d", "2", "-M", "system", "-t", "T"},
       "",
       "MsgBox \"Go?\" , vbQuestion+vbYesNo+vbDefaultButton2+vbSystemModal , \"T\"\n",
       "",
       0},
      {"empty title by --title=", {"--title=", "-i", "none", "x"}, "", "MsgBox \"x\"\n", "", 0},
      {"help file and context",
       {"-f", "DEMO.HLP", "-c", "12", "x"},
       "",
       "MsgBox \"x\" , vbCritical , \"Dialog\" , \"DEMO.HLP\" , 12\n",
       "",
       0},
      {"missing context still prints",
       {"-f", "DEMO.HLP", "-c", "", "x"},
       "",
       "MsgBox \"x\" , vbCritical , \"Dialog\" , \"DEMO.HLP\" , \n",
       "You need to enter a help context.\n",
       0},
      {"style number",
       {"-s", "-i", "information", "-b", "retry-cancel", "-d", "3", "-M", "system"},
       "",
       "4677\n",
       "tarvix-statement: --buttons retry-cancel has 2 buttons, so a message box ignores "
       "--default-button 3.\n",
       0},
      {"standard input drops one final line end",
       {"-"},
       "Hello\n",
       "MsgBox \"Hello\" , vbCritical , \"Dialog\"\n",
       "",
       0},
      {"standard input drops one final CR LF only",
       {"-m", "-"},
       "a\r\n\r\n",
       "MsgBox \"a\"+chr( 13) , vbCritical , \"Dialog\"\n",
       "",
       0},
      {"line ends of every kind",
       {"-"},
       "a\nb\r\nc\rd",
       "MsgBox \"a\"+chr( 13)+\"b\"+chr( 13)+\"c\"+chr( 13)+\"d\" , vbCritical , \"Dialog\"\n",
       "",
       0},
      {"UTF-8 passes through",
       {"-"},
       "Grüße €\n",
       "MsgBox \"Grüße €\" , vbCritical , \"Dialog\"\n",
       "",
       0},
      {"empty message", {""}, "", "", "You have not entered a message.\n", 1},
      {"empty standard input", {"-"}, "\n", "", "You have not entered a message.\n", 1},
  };
  ExpectEachRun(cases);
}

// Checks the form that refusals have in common rather than their wording: status 2, nothing on
// standard output and a single line that begins with the tool's name. Tests further down compare
// the exact text of many of them.
TEST(StatementTool, RefusesBadInputWithOneLineAndStatusTwo) {
  // Values are matched exactly, so "OK" in capitals and the number "2" for an icon are refused.
  // Default buttons are tried on both sides of what the default dialect takes, 0 and 4. The last
  // two rows give the message twice.
  const std::vector<std::string> cases[] = {
      {"--nope"},    {"-i", "bogus"},  {"-i", "2"},     {"-b", "OK"},
      {"-d", "0"},   {"-d", "4"},      {"-M", "modal"}, {"-c", "1\n2", "-f", "x.hlp"},
      {"-c", "1\r"}, {"a", "-m", "b"}, {"a", "b"},
  };
  for (const auto& args : cases) {
    const ProcessResult run = RunTool(args);
    const std::string trace = ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 2) << trace;
    EXPECT_EQ(run.out, "") << trace;
    // Must come before the search for the line feed. With an empty text, find returns npos and
    // size() - 1 wraps round to the same value, so the next check would pass without any message.
    ASSERT_FALSE(run.err.empty()) << trace;
    // The first line feed being the last character proves two things at once: the message ends its
    // line, and it is one line only.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << trace << run.err;
    EXPECT_TRUE(run.err.starts_with("tarvix-statement: ")) << trace << run.err;
  }
}

// Gives the tool standard streams that fail, so that a caller can tell a failed read, status 3,
// from a failed write, status 4, and both from the refused arguments of status 2. The rows are
// named after the shell redirections they stand for.
TEST(StatementTool, ReportsFailedReadsAndWritesWithStatusesOfTheirOwn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Stream in;
    // Where the tool's output goes. Standard error stays a pipe in RunTool, so the message can
    // still be read when this stream is full or closed.
    Stream out;
    int status;
    const char* err;
  };
  // On Linux a write to /dev/full fails with "No space left on device", a read from a directory
  // with "Is a directory", and use of a closed descriptor with "Bad file descriptor". The style
  // number and the help text are tried as well as the statement, since a failed write must be
  // noticed whichever of them is printed.
  const Case cases[] = {
      {"> /dev/full",
       {},
       Stream::Pipe(),
       Stream::File("/dev/full"),
       4,
       "tarvix-statement: cannot write to standard output: No space left on device.\n"},
      {"-s > /dev/full",
       {"-s"},
       Stream::Pipe(),
       Stream::File("/dev/full"),
       4,
       "tarvix-statement: cannot write to standard output: No space left on device.\n"},
      {"--help > /dev/full",
       {"--help"},
       Stream::Pipe(),
       Stream::File("/dev/full"),
       4,
       "tarvix-statement: cannot write to standard output: No space left on device.\n"},
      {">&-",
       {},
       Stream::Pipe(),
       Stream::Closed(),
       4,
       "tarvix-statement: cannot write to standard output: Bad file descriptor.\n"},
      // The help-context notice would only mislead when the statement was not written.
      {"-f x.hlp -c '' > /dev/full",
       {"-f", "x.hlp", "-c", ""},
       Stream::Pipe(),
       Stream::File("/dev/full"),
       4,
       "tarvix-statement: cannot write to standard output: No space left on device.\n"},
      {"- < /tmp",
       {"-"},
       Stream::File("/tmp"),
       Stream::Pipe(),
       3,
       "tarvix-statement: cannot read the message from standard input: Is a directory.\n"},
      {"- <&-",
       {"-"},
       Stream::Closed(),
       Stream::Pipe(),
       3,
       "tarvix-statement: cannot read the message from standard input: Bad file descriptor.\n"},
  };
  for (const auto& c : cases) {
    // The input is empty because no row gets as far as using a message from standard input: the
    // rows that read it fail at the read.
    const ProcessResult run = RunTool(c.args, "", c.in, c.out);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

TEST(StatementTool, TakesEverythingAfterTheEndOfOptionsAsTheMessage) {
  // Only the first "--" ends the options. In the last row the second one is the message itself,
  // and the empty title before it leaves out the third argument, so the statement ends after
  // vbCritical.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--", "--title="}, "MsgBox \"--title=\" , vbCritical , \"Dialog\"\n"},
      {{"-t", "T", "--", "-m"}, "MsgBox \"-m\" , vbCritical , \"T\"\n"},
      {{"--title=", "--", "--"}, "MsgBox \"--\" , vbCritical\n"},
  };
  for (const auto& [args, out] : cases) {
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.out, out) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err, "") << ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args);
  }
}

TEST(StatementTool, SaysHowToGiveTheMessageWhenGivenTwice) {
  // Tries both orders, the option first and the argument first, since the refusal must not depend
  // on which came first. The first list names its type so that the loop knows what its elements
  // are; the second then follows it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-m", "x", "y"}, {"y", "--message", "x"}}) {
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tarvix-statement: give the message either as an argument or with --message, not "
              "both.\n");
  }
}

// A context is written without quotes, so these would end the line, add a statement or carry it
// on to the line that follows it where it is pasted.
TEST(StatementTool, RefusesAContextThatCouldBreakOutOfTheStatement) {
  // A colon would start a second statement, as in 12 : Kill "*.*", an apostrophe would turn the
  // rest into a comment, and an underscore that stands alone at the end would continue the line,
  // even with spaces after it. The last three rows put an equals sign into the value by way of the
  // option's own spelling: "-c=12" must be refused for its sign and not be taken as 12.
  const std::vector<std::string> contexts[] = {
      {"-c", "12 : Kill \"*.*\""},
      {"-c", "12 ' comment"},
      {"-c", "\""},
      {"-c", ":"},
      {"-c", "'"},
      {"-c", "1\x01"},
      {"-c", "1\t2"},
      {"-c", "1\x7f"},
      {"-c", "\x1b[2J"},
      {"-c", "IDH_SAVE _"},
      {"-c", "12 _  "},
      {"-c", "_"},
      {"-c", "  _"},
      {"-c", "="},
      {"-c", "IDH_SAVE = 1"},
      {"-c="},
      {"-c=12"},
      {"--context=="},
  };
  for (const auto& context : contexts) {
    std::vector<std::string> args{"-f", "APP.HLP", "x"};
    // Goes in before the last element, so the message "x" stays at the end: -f APP.HLP, then the
    // context's option and value, then x.
    args.insert(args.end() - 1, context.begin(), context.end());
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(run.err,
              "tarvix-statement: the help context must not hold a double quote, a colon, an "
              "equals sign, an apostrophe or a control character, nor end in a lone underscore.\n")
        << ::testing::PrintToString(args);
  }
  // The near misses that must pass: an expression with a plus, an underscore that belongs to a
  // name at its end or its start, and one that stands after a space but is not the end. They keep
  // the refusal above from growing too wide.
  for (const char* context : {"IDH_SAVE + 1", "IDH_SAVE_", "_IDH", "IDH_ _SAVE"}) {
    const ProcessResult run = RunTool({"-f", "APP.HLP", "-c", context, "x"});
    EXPECT_EQ(run.status, 0) << context;
    EXPECT_EQ(run.out, std::string("MsgBox \"x\" , vbCritical , \"Dialog\" , \"APP.HLP\" , ") +
                           context + "\n");
  }
}

// CLI11 would read "-1" as the largest number there is, one too large for 64 bits as that largest
// too, and "0x50" in hexadecimal.
TEST(StatementTool, TakesAMaxLineOnlyAsAWholeNumberFromEightyUp) {
  // A statement of 133 characters.
  const std::string message(100, 'x');
  // The statement around the message takes 33 characters, so 100 more make 133, and the line feed
  // makes the output 134. The rows for 132 and 133 rest on this count, so the test stops here when
  // the default title or icon changes it.
  const ProcessResult whole = RunTool({message});
  ASSERT_EQ(whole.out.size(), 134u);
  struct Case {
    std::string value;
    int status;
    // Whether the statement must be split at this limit. It matters only in rows with status 0.
    bool continued;
  };
  // The edges come in pairs: 79 is refused and 80 taken, 132 splits the statement of 133
  // characters and 133 leaves it whole, and 18446744073709551615, the largest 64-bit number, is
  // taken while the next one is refused. A sign, a space, a fraction, an exponent or a hexadecimal
  // prefix is refused even where the number meant would be in range, as in "+80" and "0x50".
  const Case cases[] = {
      {"-80", 2, false},
      {"-1", 2, false},
      {"18446744073709551616", 2, false},
      {"99999999999999999999999", 2, false},
      {"79", 2, false},
      {"0", 2, false},
      {"", 2, false},
      {"0x50", 2, false},
      {"+80", 2, false},
      {" 80", 2, false},
      {"80.0", 2, false},
      {"1e3", 2, false},
      {"eighty", 2, false},
      {"80", 0, true},
      {"132", 0, true},
      {"133", 0, false},
      {"262516", 0, false},
      {"18446744073709551615", 0, false},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunTool({"--max-line", c.value, message});
    EXPECT_EQ(run.status, c.status) << c.value;
    if (c.status != 0) {
      EXPECT_EQ(run.out, "") << c.value;
      EXPECT_EQ(run.err,
                "tarvix-statement: --max-line must be a whole number from 80 to "
                "18446744073709551615.\n")
          << c.value;
    } else if (c.continued) {
      // A space, an underscore and the line end are how Basic continues a statement on the next
      // line. Finding one is enough here; where the breaks fall is not checked.
      EXPECT_NE(run.out.find(" _\n"), std::string::npos) << c.value << run.out;
    } else {
      // A limit that the statement fits must change nothing, so the output is compared with that
      // of the run without --max-line.
      EXPECT_EQ(run.out, whole.out) << c.value;
    }
  }
}

// Two messages too long for one statement each stand in one procedure only when their build-ups
// are named apart.
TEST(StatementTool, BuildsALongMessageUpInTheVariableNamed) {
  // Adds five characters a turn and so stops at exactly 3000, after 600 words. The spaces give the
  // text places to break between words.
  std::string words;
  while (words.size() < 3000) {
    words += "word ";
  }
  struct Case {
    std::vector<std::string> args;
    // The String variables that the code must declare, in the order in which their Dim lines
    // stand.
    std::vector<std::string> declared;
    // The last line of the output, where the built-up variables are used.
    std::string call;
  };
  // Variables for the title and the help file take the chosen name with Title or HelpFile added,
  // so --variable x gives x, xTitle and xHelpFile. A title may also stay a literal, as "Dialog"
  // does in the first two rows, while in the last row even the short title "T" goes into a
  // variable.
  const Case cases[] = {
      {{"--max-line", "80", words}, {"Msg"}, "MsgBox Msg , vbCritical , \"Dialog\""},
      {{"--max-line", "80", "--variable", "Notice", words},
       {"Notice"},
       "MsgBox Notice , vbCritical , \"Dialog\""},
      {{"--max-line", "80", "--variable", "Second_2", "-t", words, words},
       {"Second_2", "Second_2Title"},
       "MsgBox Second_2 , vbCritical , Second_2Title"},
      {{"--max-line", "80", "--variable", "x", "-t", "T", "-f", words, "-c", "1", "--result",
        "assign", words},
       {"x", "xTitle", "xHelpFile"},
       "Answer = MsgBox(x , vbCritical , xTitle , xHelpFile , 1)"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunTool(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> declared;
    std::string last;
    // Walks over the output line by line. The last line ends in a line feed too, so `at` then
    // becomes the size of the output, which ends the loop and leaves that line in `last`.
    for (std::size_t at = 0; at < run.out.size();) {
      const std::size_t end = run.out.find('\n', at);
      last = run.out.substr(at, end - at);
      // Collects the String declarations only; a Dim of another type, such as one for the answer,
      // would not be counted.
      if (last.starts_with("Dim ") && last.ends_with(" As String")) {
        // Cuts off "Dim ", 4 characters, and " As String", 10 more, hence the 14. "Dim Msg As
        // String" has 17 characters, which leaves the 3 of "Msg".
        declared.push_back(last.substr(4, last.size() - 14));
      }
      at = end + 1;
    }
    EXPECT_EQ(declared, c.declared) << run.out.substr(0, 200);
    EXPECT_EQ(last, c.call);
  }
}

TEST(StatementTool, TakesForAVariableOnlyANameThatBasicReadsAsOne) {
  // The common end of the refusals for a bad name, so that a row gives only the option and the
  // name as it was typed.
  const std::string refusal =
      " is not a name for a variable: it must be a letter, then letters, digits or underscores, "
      "at most 247 in all, and no word that Basic or the code keeps.";
  // Kept words are refused in any case of letters, as "dim", "CHR" and "mb_ok" show. Names that
  // only the LibreOffice form uses, such as IDYES, are refused too, although no row asks for that
  // dialect. "Answer" is kept because the assign form uses it. The first and the last row refuse
  // the option itself, where it has no build-up to name.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--variable", "Notice"}, "--variable needs --max-line."},
      {{"--max-line", "80", "--variable", ""}, "--variable \"\"" + refusal},
      {{"--max-line", "80", "--variable", "2nd"}, "--variable \"2nd\"" + refusal},
      {{"--max-line", "80", "--variable", "_x"}, "--variable \"_x\"" + refusal},
      {{"--max-line", "80", "--variable", "my-msg"}, "--variable \"my-msg\"" + refusal},
      {{"--max-line", "80", "--variable", "Msg$"}, "--variable \"Msg$\"" + refusal},
      {{"--max-line", "80", "--variable", "Gr\u00fc\u00dfe"},
       "--variable \"Gr\u00fc\u00dfe\"" + refusal},
      {{"--max-line", "80", "--variable", "dim"}, "--variable \"dim\"" + refusal},
      {{"--max-line", "80", "--variable", "Rem"}, "--variable \"Rem\"" + refusal},
      {{"--max-line", "80", "--variable", "String"}, "--variable \"String\"" + refusal},
      {{"--max-line", "80", "--variable", "CHR"}, "--variable \"CHR\"" + refusal},
      {{"--max-line", "80", "--variable", "MsgBox"}, "--variable \"MsgBox\"" + refusal},
      {{"--max-line", "80", "--variable", "Answer"}, "--variable \"Answer\"" + refusal},
      {{"--max-line", "80", "--variable", "vbCritical"}, "--variable \"vbCritical\"" + refusal},
      {{"--max-line", "80", "--variable", "IDYES"}, "--variable \"IDYES\"" + refusal},
      {{"--max-line", "80", "--variable", "mb_ok"}, "--variable \"mb_ok\"" + refusal},
      {{"--max-line", "80", "--variable", std::string(248, 'v')},
       "--variable \"" + std::string(248, 'v') + "\"" + refusal},
      {{"--rewrite", "-", "--variable", "Notice"},
       "--variable cannot be used with --rewrite, which writes each call where it stands, in its "
       "own form."},
  };
  for (const auto& [args, err] : cases) {
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(run.err, "tarvix-statement: " + err + "\n") << ::testing::PrintToString(args);
  }
  // Names that must pass, from a single letter up to the limit of 247. With "HelpFile", the longer
  // of the two endings, a name of 247 reaches 255 characters, the longest name that Visual Basic
  // reads.
  for (const std::string& name :
       std::vector<std::string>{"N", "Notice2", "Long_Notice", std::string(247, 'v')}) {
    const ProcessResult run = RunTool({"--max-line", "80", "--variable", name});
    EXPECT_EQ(run.status, 0) << name << run.err;
  }
}

TEST(StatementTool, BreaksTitleAndHelpFileAtABareLineFeedAsTheMessage) {
  // A bare line feed and a CR LF must both give one chr( 13), just as in the message. A title that
  // is nothing but a line end is expected as the term alone, with its plus and with no empty
  // string in front.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"-t", "a\nb", "x"}, "MsgBox \"x\" , vbCritical , \"a\"+chr( 13)+\"b\"\n"},
      {{"-t", "a\r\nb", "x"}, "MsgBox \"x\" , vbCritical , \"a\"+chr( 13)+\"b\"\n"},
      {{"-f", "a\nb", "-c", "1", "x"},
       "MsgBox \"x\" , vbCritical , \"Dialog\" , \"a\"+chr( 13)+\"b\" , 1\n"},
      {{"-t", "\n", "x"}, "MsgBox \"x\" , vbCritical , +chr( 13)\n"},
  };
  for (const auto& [args, out] : cases) {
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.out, out) << ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args);
  }
}

// Text is checked wherever it comes from: argument, standard input, title, help file and help
// context. Each refusal names the part at fault, so a user with several texts knows where to look.
TEST(StatementTool, RefusesTextThatIsNotUtf8AndNamesTheFirstBadByte) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* err;
  };
  // Offsets count bytes from 0, line ends included: in "ab\ncd\xe9" the bad byte is the sixth, at
  // 5. For a sequence that is cut short, too long for its character or out of range, the offset is
  // that of its first byte. The first row splits its literal because "\xdfe" would be read as one
  // longer hexadecimal escape.
  const Case cases[] = {
      {"Latin-1 argument",
       {"Gr\xfc\xdf"
        "e"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 2."},
      {"Latin-1 on standard input",
       {"-"},
       "ab\ncd\xe9\n",
       "the message is not valid UTF-8: the first bad byte is at offset 5."},
      {"overlong slash",
       {"-m", "a\xc0\xaf"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 1."},
      {"surrogate",
       {"\xed\xa0\x80"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 0."},
      {"above U+10FFFF",
       {"x\xf4\x90\x80\x80"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 1."},
      {"cut short",
       {"\xe2\x82"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 0."},
      {"stray continuation after a good character",
       {"\xe2\x82\xac\x80"},
       "",
       "the message is not valid UTF-8: the first bad byte is at offset 3."},
      {"title",
       {"-t", "T\xff", "x"},
       "",
       "the title is not valid UTF-8: the first bad byte is at offset 1."},
      {"help file",
       {"-f", "\x80.hlp", "x"},
       "",
       "the help file is not valid UTF-8: the first bad byte is at offset 0."},
      {"help context",
       {"-f", "a.hlp", "-c", "IDH_\xc3", "x"},
       "",
       "the help context is not valid UTF-8: the first bad byte is at offset 4."},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunTool(c.args, c.input);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, std::string("tarvix-statement: ") + c.err + "\n") << c.name;
  }
  // The other side of the check: a character of four bytes and U+FFFF, the last one that fits in
  // three, are valid and must come out byte for byte.
  const ProcessResult good = RunTool({"-"}, "\xf0\x9f\x98\x80 \xef\xbf\xbf\n");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "MsgBox \"\xf0\x9f\x98\x80 \xef\xbf\xbf\" , vbCritical , \"Dialog\"\n");
}

TEST(StatementTool, WritesControlCharactersAsTerms) {
  // The length is given because the text holds a null character, at which a plain literal would
  // end. It goes through standard input since a command argument cannot hold one. The seven bytes
  // include the final line feed, which the tool drops.
  const ProcessResult run = RunTool({"-t", "T\x1b", "-"}, std::string("a\0b\x7f\tc\n", 7));
  EXPECT_EQ(run.status, 0);
  // The null, the delete and the escape character become chr terms, while the tab stays inside the
  // quotes.
  EXPECT_EQ(run.out,
            "MsgBox \"a\"+chr( 0)+\"b\"+chr( 127)+\"\tc\" , vbCritical , \"T\"+chr( 27)\n");
}

TEST(StatementTool, WritesEachDialectAndForm) {
  // The names of the flags come in a fixed order, whatever the order of the options: --rtl-reading
  // is given first and written last. The vb6 style 1049344 is 768 for the fourth button plus
  // 1048576 for right-to-left reading, more than an Integer holds, whose largest value is 32767.
  // The forms with a result leave indented empty lines where the user's own code goes.
  const ToolCase cases[] = {
      {"vb4 by name", {"--dialect", "vb4"}, "", kInitial, "", 0},
      {"libreoffice",
       {"--dialect", "libreoffice", "-i", "question", "-b", "yes-no", "-"},
       "\nHi\n",
       "MsgBox chr( 13)+\"Hi\" , MB_ICONQUESTION+MB_YESNO , \"Dialog\"\n",
       "",
       0},
      {"vb6 flags",
       {"--dialect", "vb6", "-d", "4", "--rtl-reading", "--help-button", "--set-foreground",
        "--right", "x"},
       "",
       "MsgBox \"x\" , vbCritical+vbDefaultButton4+vbMsgBoxHelpButton+vbMsgBoxSetForeground+"
       "vbMsgBoxRight+vbMsgBoxRtlReading , \"Dialog\"\n",
       "tarvix-statement: --buttons ok with --help-button has 2 buttons, so a message box ignores "
       "--default-button 4.\n",
       0},
      {"vb6 style is a Long",
       {"--dialect", "vb6", "-s", "-d", "4", "--rtl-reading", "-i", "none"},
       "",
       "1049344\n",
       "tarvix-statement: --buttons ok has 1 button, so a message box ignores --default-button "
       "4.\n",
       0},
      {"vb4 style stays an Integer",
       {"-s", "-i", "none", "-d", "3"},
       "",
       "512\n",
       "tarvix-statement: --buttons ok has 1 button, so a message box ignores --default-button "
       "3.\n",
       0},
      {"select",
       {"--result", "select", "-b", "retry-cancel", "x"},
       "",
       "Select Case MsgBox(\"x\" , vbCritical+vbRetryCancel , \"Dialog\")\n    Case vbRetry\n"
       "        \n    Case vbCancel\n        \nEnd Select\n",
       "",
       0},
      {"if in libreoffice",
       {"--result", "if", "--dialect", "libreoffice", "-b", "ok-cancel", "x"},
       "",
       "If MsgBox(\"x\" , MB_ICONSTOP+MB_OKCANCEL , \"Dialog\") = IDOK Then\n    \nEnd If\n",
       "",
       0},
      {"assign in vb6",
       {"--result", "assign", "--dialect", "vb6", "x"},
       "",
       "Dim Answer As VbMsgBoxResult\nAnswer = MsgBox(\"x\" , vbCritical , \"Dialog\")\n",
       "",
       0},
      {"a short line is not continued", {"--max-line", "80"}, "", kInitial, "", 0},
  };
  ExpectEachRun(cases);
}

// Windows ignores a default button that the box lacks, so the code is still written as asked,
// with a word of warning; the Help button of VB6's flag counts as the last button.
TEST(StatementTool, WarnsOfADefaultButtonThatTheBoxLacks) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;  // after "tarvix-statement: ", or none
  };
  // The rows go up to the edge and one past it: three buttons take default button 3 silently and
  // warn at 4, and a lone OK with the Help button takes 2 and warns at 3. The style 532 shows that
  // the choice is kept in spite of the warning: 16 for critical, 4 for yes-no and 512 for the
  // third button.
  const Case cases[] = {
      {{"-b", "ok", "-d", "3"},
       "MsgBox \"Your Dialog Message here.\" , vbCritical+vbDefaultButton3 , \"Dialog\"\n",
       "--buttons ok has 1 button, so a message box ignores --default-button 3."},
      {{"-b", "ok", "-d", "2", "x"},
       "MsgBox \"x\" , vbCritical+vbDefaultButton2 , \"Dialog\"\n",
       "--buttons ok has 1 button, so a message box ignores --default-button 2."},
      {{"-b", "yes-no", "-d", "3", "-s"},
       "532\n",
       "--buttons yes-no has 2 buttons, so a message box ignores --default-button 3."},
      {{"--dialect", "libreoffice", "-b", "retry-cancel", "-d", "3", "x"},
       "MsgBox \"x\" , MB_ICONSTOP+MB_RETRYCANCEL+MB_DEFBUTTON3 , \"Dialog\"\n",
       "--buttons retry-cancel has 2 buttons, so a message box ignores --default-button 3."},
      {{"--dialect", "vb6", "-b", "yes-no-cancel", "-d", "4", "x"},
       "MsgBox \"x\" , vbCritical+vbYesNoCancel+vbDefaultButton4 , \"Dialog\"\n",
       "--buttons yes-no-cancel has 3 buttons, so a message box ignores --default-button 4."},
      {{"--dialect", "vb6", "-b", "ok", "--help-button", "-d", "3", "x"},
       "MsgBox \"x\" , vbCritical+vbDefaultButton3+vbMsgBoxHelpButton , \"Dialog\"\n",
       "--buttons ok with --help-button has 2 buttons, so a message box ignores --default-button "
       "3."},
      {{"-b", "yes-no-cancel", "-d", "3", "x"},
       "MsgBox \"x\" , vbCritical+vbYesNoCancel+vbDefaultButton3 , \"Dialog\"\n",
       ""},
      {{"--dialect", "vb6", "-b", "yes-no-cancel", "--help-button", "-d", "4", "x"},
       "MsgBox \"x\" , vbCritical+vbYesNoCancel+vbDefaultButton4+vbMsgBoxHelpButton , "
       "\"Dialog\"\n",
       ""},
      {{"--dialect", "vb6", "-b", "ok", "--help-button", "-d", "2", "x"},
       "MsgBox \"x\" , vbCritical+vbDefaultButton2+vbMsgBoxHelpButton , \"Dialog\"\n",
       ""},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunTool(c.args);
    const std::string trace = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.out, c.out) << trace;
    // An empty `err` means that no warning at all is allowed, not even the tool's name.
    EXPECT_EQ(run.err, c.err.empty() ? "" : "tarvix-statement: " + c.err + "\n") << trace;
    EXPECT_EQ(run.status, 0) << trace;
  }
}

TEST(StatementTool, RefusesWhatTheDialectLacksWithOneSentence) {
  // An option is refused for the dialect even when its value would do no harm, as the context 0
  // for libreoffice. Rows without --dialect get the default one, vb4, which is why a fourth
  // default button and the Help button ask for vb6.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--dialect", "vb5"}, "unknown --dialect \"vb5\"; use one of: vb4, vb6, libreoffice."},
      {{"--help-button"}, "--help-button needs --dialect vb6."},
      {{"--dialect", "libreoffice", "--rtl-reading"}, "--rtl-reading needs --dialect vb6."},
      {{"-d", "4"}, "--default-button 4 needs --dialect vb6."},
      {{"--dialect", "libreoffice", "-f", "A.HLP"},
       "--help-file cannot be used with --dialect libreoffice, since LibreOffice Basic's MsgBox "
       "takes no help file or help context."},
      {{"--dialect", "libreoffice", "-c", "0"},
       "--context cannot be used with --dialect libreoffice, since LibreOffice Basic's MsgBox "
       "takes no help file or help context."},
      {{"--result", "while"},
       "unknown --result \"while\"; use one of: statement, if, select, assign."},
  };
  for (const auto& [args, err] : cases) {
    const ProcessResult run = RunTool(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(run.err, std::string("tarvix-statement: ") + err + "\n")
        << ::testing::PrintToString(args);
  }
}

TEST(StatementTool, WarnsOfALineLongerThanVisualBasicReads) {
  // Takes the 33 characters around the message off the limit, measured from the text itself, which
  // leaves 990 and makes a statement of exactly 1023.
  const std::string longest(1023 - std::string("MsgBox \"\" , vbCritical , \"Dialog\"").size(),
                            'x');
  const ProcessResult fits = RunTool({longest});
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");
  // One character more gives a line of 1024. It is still printed whole, with status 0; only the
  // warning is new.
  const ProcessResult over = RunTool({longest + "x"});
  EXPECT_EQ(over.status, 0);
  // The 1024 characters of the line and its line feed.
  EXPECT_EQ(over.out.size(), 1025u);
  EXPECT_EQ(over.err,
            "tarvix-statement: Visual Basic reads at most 1023 characters on a line; --max-line "
            "1023 splits the statement.\n");
  // Follows the warning's own advice on the same message: the statement is split and the warning
  // is gone.
  const ProcessResult split = RunTool({"--max-line", "1023", longest + "x"});
  EXPECT_EQ(split.status, 0);
  EXPECT_EQ(split.err, "");
  EXPECT_NE(split.out.find(" _\n"), std::string::npos);
}

TEST(StatementTool, ReadsALongMessageFromStandardInput) {
  // With its line feed a line has 60 bytes, so the 20000 lines make 1.2 million, far more than a
  // Linux pipe holds by default. The tool must go on reading until the input ends.
  const std::string line(59, 'x');
  std::string input;
  for (int i = 0; i < 20000; ++i)
    input += line + "\n";
  const ProcessResult run = RunTool({"-"}, input);
  EXPECT_EQ(run.status, 0);
  // 20000 lines give 19999 line breaks once the final one is dropped.
  std::size_t terms = 0;
  // Each turn starts the search one character after the last find, or it would find the same term
  // for ever. Terms cannot overlap, so none is counted twice.
  for (std::size_t at = 0; (at = run.out.find("+chr( 13)", at)) != std::string::npos; ++at)
    ++terms;
  EXPECT_EQ(terms, 19999u);
}

}  // namespace
