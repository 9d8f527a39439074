/*
 * Runs the tarvix-statement tool and checks what --rewrite makes of MsgBox calls in BASIC source:
 * its output, its errors, its exit status and, with --in-place, the file itself. Rewrite builds
 * the arguments, RunTool does one run, and ExpectEachRun takes a table of them. Expected texts are
 * exact, down to spaces and line ends. The statuses met here are 0 for success, 2 for bad options
 * or text, 3 for input that cannot be read, 4 for output that cannot be written, and 5 for a call
 * that is refused or absent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "StatementToolRun.h"
#include "TemporaryFolder.h"

namespace {

using tarvix::ExpectEachRun;
using tarvix::ProcessResult;
using tarvix::RunTool;
using tarvix::Stream;
using tarvix::TemporaryFolder;
using tarvix::ToolCase;

constexpr const char* kNobody = "65534";
const std::string kHelpLeftOut =
    "warning: the help file and help context are left out, since LibreOffice Basic's MsgBox "
    "takes neither.\n";

// Binary mode keeps CR LF as given. The stream is a temporary, so the file is closed before the
// tool is started on it.
void Put(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ContentOf(const std::filesystem::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

// Puts --rewrite and the file in front, so {"-i", "question"} becomes --rewrite - -i question; the
// default "-" is standard input.
std::vector<std::string> Rewrite(std::vector<std::string> options, const std::string& file = "-") {
  options.insert(options.begin(), {"--rewrite", file});
  return options;
}

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // When `from` is absent, find gives npos and replace throws std::out_of_range, so a mistyped
  // expectation cannot pass as unchanged text.
  return text.replace(text.find(from), from.size(), to);
}

TEST(StatementRewrite, ChangesOnlyTheCallsOwnBytesWithTheOptionsGiven) {
  // A row holds a name, the arguments, the input, and then the expected output, errors and status.
  // The style is read as a sum and written again as names, icon first, then buttons, then default
  // button: 16 + 4 comes out as vbCritical+vbYesNo. MB_ names mark a LibreOffice call, which keeps
  // them; a bare number gets vb names. A refused call is still printed, unchanged, with status 5.
  const ToolCase cases[] = {
      {"the code around the call and its CR LF line ends stay", Rewrite({"-i", "question"}),
       "Sub A\r\n\tx = 1: MsgBox \"Hi\", 16 ' why\r\nEnd Sub\r\n",
       "Sub A\r\n\tx = 1: MsgBox \"Hi\" , vbQuestion ' why\r\nEnd Sub\r\n", "", 0},
      {"-i changes the icon alone", Rewrite({"-i", "question"}),
       "MsgBox \"Hi\", vbYesNo + vbCritical + vbDefaultButton2, \"T\"\n",
       "MsgBox \"Hi\" , vbQuestion+vbYesNo+vbDefaultButton2 , \"T\"\n", "", 0},
      {"no option writes the call as Tarvix does, without a final line end", Rewrite({}),
       "msgbox \"Hi\", 16 + 4, \"T\"", "MsgBox \"Hi\" , vbCritical+vbYesNo , \"T\"", "", 0},
      {"the function form stays, and so does the code around it", Rewrite({"-b", "ok-cancel"}),
       "If MsgBox(\"x\", MB_YESNO) = IDYES Then\n", "If MsgBox(\"x\" , MB_OKCANCEL) = IDYES Then\n",
       "", 0},
      {"code in a text is kept", Rewrite({"-t", "T"}), "MsgBox \"File \" & sName, 16\n",
       "MsgBox \"File \" & sName , vbCritical , \"T\"\n", "", 0},
      {"-m replaces the code", Rewrite({"-m", "Saved."}), "MsgBox \"File \" & sName, 16\n",
       "MsgBox \"Saved.\" , vbCritical\n", "", 0},
      {"MESSAGE with a bare line feed", Rewrite({"a\nb"}), "MsgBox \"x\", 16\n",
       "MsgBox \"a\"+chr( 13)+\"b\" , vbCritical\n", "", 0},
      {"-c replaces the context", Rewrite({"-c", "IDH_X"}),
       "MsgBox \"x\", 16, \"T\", \"A.HLP\", 7\n",
       "MsgBox \"x\" , vbCritical , \"T\" , \"A.HLP\" , IDH_X\n", "", 0},
      {"a VB6 flag makes a VB4 call a VB6 one", Rewrite({"--set-foreground", "-d", "4"}),
       "MsgBox \"x\", 16\n", "MsgBox \"x\" , vbCritical+vbDefaultButton4+vbMsgBoxSetForeground\n",
       "", 0},
      {"a VB6 flag on a LibreOffice call is refused, and the call stays", Rewrite({"--right"}),
       "MsgBox \"x\", MB_ICONSTOP\n", "MsgBox \"x\", MB_ICONSTOP\n",
       "<stdin>:1:1: the call has the flag vbMsgBoxRight, which LibreOffice Basic has no "
       "constant for.\n",
       5},
  };
  ExpectEachRun(cases);
}

TEST(StatementRewrite, LeavesTheRestOfALongModuleByteForByte) {
  std::string module;
  for (int i = 0; i < 3000; ++i) {
    module += "    total = total + " + std::to_string(i) + " ' MsgBox in a comment\r\n";
    if (i == 1500) {
      module += "    s = \"MsgBox \"\"in a literal\"\"\" : VBA.MsgBox s, vbExclamation\r\n";
    }
  }
  const ProcessResult run = RunTool(Rewrite({"-b", "yes-no"}), module);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Replaced(module, "VBA.MsgBox s, vbExclamation",
                              "VBA.MsgBox s , vbExclamation+vbYesNo"));
}

TEST(StatementRewrite, ReportsEachCallThatCannotBeRewrittenAndRewritesTheOthers) {
  const std::string twoCalls = "MsgBox \"a\"\nMsgBox \"b\"\n";
  const std::string module =
      "Sub A\n  MsgBox \"a\", 16\n  MsgBox \"b\", 80\n  MsgBox \"c\"\nEnd Sub\n";
  // Where nothing may be changed the input still comes out whole, with status 5. Without --all a
  // second call keeps both from being rewritten; with --all the good calls are rewritten even
  // though a bad one makes the status 5. A title without a style leaves the style's place empty
  // between two commas.
  const ToolCase cases[] = {
      {"no call", Rewrite({}), "x = 1 ' MsgBox \"x\"\n", "x = 1 ' MsgBox \"x\"\n",
       "tarvix-statement: <stdin> holds no MsgBox call.\n", 5},
      {"nothing at all", Rewrite({"--all"}), "", "",
       "tarvix-statement: <stdin> holds no MsgBox call.\n", 5},
      {"two calls without --all", Rewrite({}), twoCalls, twoCalls,
       "<stdin>:2:1: the call is a second call, where one alone was expected.\n", 5},
      {"two calls with --all", Rewrite({"--all", "-t", "T"}), twoCalls,
       "MsgBox \"a\" ,  , \"T\"\nMsgBox \"b\" ,  , \"T\"\n", "", 0},
      {"an unreadable call among good ones", Rewrite({"--all", "-i", "question"}), module,
       "Sub A\n  MsgBox \"a\" , vbQuestion\n  MsgBox \"b\", 80\n  MsgBox \"c\" , vbQuestion\nEnd "
       "Sub\n",
       "<stdin>:3:15: the style adds up to 80, which is no icon.\n", 5},
  };
  ExpectEachRun(cases);

  // The report names the file as it was given.
  TemporaryFolder folder;
  const std::string path = (folder.Path() / "m.bas").string();
  Put(path, module);
  const ProcessResult run = RunTool(Rewrite({"--all"}, path));
  EXPECT_EQ(run.err, path + ":3:15: the style adds up to 80, which is no icon.\n");
  EXPECT_EQ(run.status, 5);
}

TEST(StatementRewrite, ConvertsBetweenDialects) {
  const ToolCase cases[] = {
      {"to LibreOffice, leaving the help out", Rewrite({"--dialect", "libreoffice"}),
       "x = 1\n  MsgBox \"x\", vbQuestion + vbYesNo, \"T\", \"A.HLP\", 7\n",
       "x = 1\n  MsgBox \"x\" , MB_ICONQUESTION+MB_YESNO , \"T\"\n", "<stdin>:2:3: " + kHelpLeftOut,
       0},
      {"VBA.MsgBox to LibreOffice", Rewrite({"--dialect", "libreoffice"}),
       "VBA.MsgBox \"x\", vbInformation", "MsgBox \"x\" , MB_ICONINFORMATION", "", 0},
      {"from LibreOffice to VB6", Rewrite({"--dialect", "vb6"}),
       "n = MsgBox(\"x\", MB_ICONINFORMATION + MB_OKCANCEL)\n",
       "n = MsgBox(\"x\" , vbInformation+vbOKCancel)\n", "", 0},
      {"a VB6 value to LibreOffice is refused", Rewrite({"--dialect", "libreoffice"}),
       "MsgBox \"x\", vbDefaultButton4\n", "MsgBox \"x\", vbDefaultButton4\n",
       "<stdin>:1:1: the call has the fourth default button, which LibreOffice Basic has no "
       "constant for.\n",
       5},
      {"without --dialect each call keeps its own", Rewrite({"--all", "-i", "question"}),
       "MsgBox \"a\", 16\nMsgBox \"b\", MB_ICONSTOP\n",
       "MsgBox \"a\" , vbQuestion\nMsgBox \"b\" , MB_ICONQUESTION\n", "", 0},
  };
  ExpectEachRun(cases);
}

TEST(StatementRewrite, RefusesOptionsThatMakeNoSenseWithOneSentence) {
  const std::string notWithRewrite =
      " cannot be used with --rewrite, which writes each call where "
      "it stands, in its own form.";
  const std::string notWithJson =
      " cannot be used with --json, which prints the calls as they "
      "are read.";
  // Each pair is the arguments and the sentence expected, without the program's name and the line
  // end, which the loop adds. Messages use the long name whatever was typed: -s is reported as
  // --style, and the bare word Hi as --message.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {Rewrite({"--result", "if"}), "--result" + notWithRewrite},
      {Rewrite({"-s"}), "--style" + notWithRewrite},
      {Rewrite({"--max-line", "80"}), "--max-line" + notWithRewrite},
      {{"--all"}, "--all needs --rewrite."},
      {{"--in-place", "x"}, "--in-place needs --rewrite."},
      {{"--json"}, "--json needs --rewrite."},
      {Rewrite({"--in-place"}),
       "--in-place cannot be used with standard input, which has no file to write back to."},
      {Rewrite({"--json", "-i", "question"}), "--icon" + notWithJson},
      {Rewrite({"--json", "Hi"}), "--message" + notWithJson},
      {Rewrite({"--json", "--dialect", "vb6"}), "--dialect" + notWithJson},
      {Rewrite({"--json", "--in-place"}, "m.bas"), "--in-place" + notWithJson},
      {Rewrite({"-m", "-"}), "standard input cannot give both the file and the message."},
      {Rewrite({"--dialect", "libreoffice", "-c", "1"}),
       "--context cannot be used with --dialect libreoffice, since LibreOffice Basic's MsgBox "
       "takes no help file or help context."},
      {Rewrite({"--dialect", "vb4", "-d", "4"}), "--default-button 4 needs --dialect vb6."},
      {Rewrite({"-i", "bogus"}),
       "unknown --icon \"bogus\"; use one of: critical, question, exclamation, information, "
       "none."},
      {Rewrite({"-c", "1 : Kill"}),
       "the help context must not hold a double quote, a colon, an equals sign, an apostrophe or "
       "a control character, nor end in a lone underscore."},
      {Rewrite({"-t", "T\xff"}),
       "the title is not valid UTF-8: the first bad byte is at offset 1."},
  };
  // The input is a good call, so status 2 comes from the options; nothing may reach standard
  // output.
  for (const auto& [args, err] : cases) {
    const ProcessResult run = RunTool(args, "MsgBox \"x\"\n");
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(run.err, "tarvix-statement: " + err + "\n") << ::testing::PrintToString(args);
  }
}

TEST(StatementRewrite, RefusesTextThatIsNotUtf8AndReportsFilesItCannotRead) {
  TemporaryFolder folder;
  const std::string path = (folder.Path() / "latin1.bas").string();
  // The literal is split after \xdf because the next letter, e, is a hex digit and would be read
  // as part of the escape. The first bad byte is at offset 10, after the 8 bytes through the
  // opening quote and the letters Gr.
  Put(path,
      "MsgBox \"Gr\xfc\xdf"
      "e\"\n");
  const std::string missing = (folder.Path() / "missing.bas").string();
  const std::string here = folder.Path().string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    Stream in;
    Stream out;
    int status;
    std::string err;
  };
  // Offsets count from 0: the first line takes 6 bytes and MsgBox with the space and the quote 8,
  // so the bad byte of the first row is at 14. Writes to /dev/full fail with ENOSPC, so the last
  // row shows that lost output is reported with status 4 and not passed over.
  const Case cases[] = {
      {"standard input", Rewrite({}), "x = 1\nMsgBox \"\xe9\"", Stream::Pipe(), Stream::Pipe(), 2,
       "<stdin> is not valid UTF-8: the first bad byte is at offset 14."},
      {"a file", Rewrite({"--in-place"}, path), "", Stream::Pipe(), Stream::Pipe(), 2,
       path + " is not valid UTF-8: the first bad byte is at offset 10."},
      {"a file that is missing", Rewrite({}, missing), "", Stream::Pipe(), Stream::Pipe(), 3,
       "cannot read " + missing + ": No such file or directory."},
      {"a folder", Rewrite({}, here), "", Stream::Pipe(), Stream::Pipe(), 3,
       "cannot read " + here + ": Is a directory."},
      {"a folder in place", Rewrite({"--in-place"}, here), "", Stream::Pipe(), Stream::Pipe(), 3,
       "cannot read " + here + ": Is a directory."},
      {"closed standard input", Rewrite({}), "", Stream::Closed(), Stream::Pipe(), 3,
       "cannot read standard input: Bad file descriptor."},
      {"> /dev/full", Rewrite({}), "MsgBox \"x\"", Stream::Pipe(), Stream::File("/dev/full"), 4,
       "cannot write to standard output: No space left on device."},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunTool(c.args, c.input, c.in, c.out);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, "tarvix-statement: " + c.err + "\n") << c.name;
  }
  EXPECT_EQ(ContentOf(path),
            "MsgBox \"Gr\xfc\xdf"
            "e\"\n");
}

class StatementRewriteInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty folder path, path_ would be a bare name in the working directory, so the test
    // stops here.
    ASSERT_FALSE(folder_.Path().empty());
    path_ = (folder_.Path() / "Module1.bas").string();
  }

  // The word struct is needed because stat is a function's name too. A failed call leaves the
  // fields zeroed, so a vanished file shows up as inode 0 and mode 0.
  struct stat StatusOf() const {
    struct stat status {};
    stat(path_.c_str(), &status);
    return status;
  }

  TemporaryFolder folder_;
  std::string path_;
};

TEST_F(StatementRewriteInPlace, WritesTheFileBackKeepingItsMode) {
  Put(path_, "Sub A\r\n  MsgBox \"x\", 16\r\nEnd Sub\r\n");
  // 0640 differs from the 0644 or 0600 that a new file usually gets, so a mode that was not
  // carried over shows.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  const ProcessResult run = RunTool(Rewrite({"--in-place", "-i", "question"}, path_));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ContentOf(path_), "Sub A\r\n  MsgBox \"x\" , vbQuestion\r\nEnd Sub\r\n");
  EXPECT_EQ(StatusOf().st_mode & 07777, 0640u);
  EXPECT_EQ(folder_.Path(), std::filesystem::path(path_).parent_path());
  // `{}` is the end iterator, so this counts the folder's entries: the module and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1)
      << "a temporary file was left behind";
}

TEST_F(StatementRewriteInPlace, LeavesAFileWithNothingToRewriteUntouched) {
  const std::pair<std::string, std::string> cases[] = {
      {"x = 1\n", "tarvix-statement: " + path_ + " holds no MsgBox call.\n"},
      {"MsgBox \"x\", 80\n", path_ + ":1:13: the style adds up to 80, which is no icon.\n"},
  };
  for (const auto& [content, err] : cases) {
    Put(path_, content);
    // Taken after Put, which changes the modification time itself. A replaced file would have
    // another inode, and one written over another time, even with the same bytes.
    const struct stat before = StatusOf();
    const ProcessResult run = RunTool(Rewrite({"--in-place", "--all", "-i", "question"}, path_));
    EXPECT_EQ(run.status, 5) << content;
    EXPECT_EQ(run.err, err) << content;
    EXPECT_EQ(ContentOf(path_), content);
    EXPECT_EQ(StatusOf().st_ino, before.st_ino) << content;
    EXPECT_EQ(StatusOf().st_mtim.tv_nsec, before.st_mtim.tv_nsec) << content;
  }
}

// The file must stay whole when it cannot be replaced. Root may write anywhere, so as root the
// tool runs as nobody, whom the folder of root's does not let write.
TEST_F(StatementRewriteInPlace, AFileThatCannotBeWrittenStaysAsItWas) {
  const std::string content = "MsgBox \"x\", 16\n";
  // A command to put in front of the tool, empty unless the tests run as root. --clear-groups
  // drops root's other groups, so that none of them can grant access.
  std::vector<std::string> asUser;
  if (geteuid() == 0) {
    asUser = {"setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody,
              "--clear-groups"};
    // A trial run, which shows that setpriv works and that nobody can start the tool, so a failure
    // below is about the file.
    if (RunTool({"--version"}, "", Stream::Pipe(), Stream::Pipe(), asUser).status != 0) {
      GTEST_SKIP() << "cannot run the tool as nobody here";
    }
  }
  struct Case {
    const char* name;
    std::filesystem::perms folder;
    std::filesystem::perms file;
  };
  using enum std::filesystem::perms;
  // The modes are 0555 with 0644, then 0755 with 0444. For an ordinary user the first forbids a
  // new file in the folder though the module is writable; the second is the reverse, where a
  // rename alone would get through. Both let others read and enter, so that the tool run as nobody
  // fails at writing and not at reading.
  const Case cases[] = {
      {"folder without write permission",
       owner_read | owner_exec | group_read | group_exec | others_read | others_exec,
       owner_read | owner_write | group_read | others_read},
      {"read-only file", owner_all | group_read | group_exec | others_read | others_exec,
       owner_read | group_read | others_read},
  };
  for (const Case& c : cases) {
    Put(path_, content);
    std::filesystem::permissions(path_, c.file);
    std::filesystem::permissions(folder_.Path(), c.folder);
    const ProcessResult run = RunTool(Rewrite({"--in-place", "-i", "question"}, path_), "",
                                      Stream::Pipe(), Stream::Pipe(), asUser);
    // Undone before the checks, so that the folder can be emptied again whatever they find.
    std::filesystem::permissions(folder_.Path(), owner_all);
    EXPECT_EQ(run.status, 4) << c.name;
    EXPECT_EQ(run.err, "tarvix-statement: cannot write " + path_ +
                           ": Permission denied; it is left as it was.\n")
        << c.name;
    EXPECT_EQ(ContentOf(path_), content) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << c.name;
  }
}

TEST(StatementRewrite, PrintsWhatItReadsAsJson) {
  const std::string source =
      "Sub A\n"
      "  MsgBox \"Save?\", vbQuestion + vbYesNo + vbDefaultButton2, \"T\"\n"
      "  n = VBA.MsgBox(\"File \" & s, vbInformation)\n"
      "  MsgBox \"x\", 80\n"
      "End Sub\n";
  const ProcessResult run = RunTool(Rewrite({"--json", "--all"}), source);
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "<stdin>:4:15: the style adds up to 80, which is no icon.\n");
  const nlohmann::json calls = nlohmann::json::parse(run.out);
  ASSERT_TRUE(calls.is_array());
  ASSERT_EQ(calls.size(), 3u);

  // Offsets count bytes from 0, lines and columns from 1, and the end is the place after the last
  // byte. The call follows the 6 bytes of the first line and two spaces and is 60 bytes long,
  // which gives 8 to 68 and columns 3 to 63. The style is 32 + 4 + 256 = 292.
  const nlohmann::json first = {
      {"span",
       {{"begin", {{"offset", 8}, {"line", 2}, {"column", 3}}},
        {"end", {{"offset", 68}, {"line", 2}, {"column", 63}}}}},
      {"dialect", "vb4"},
      {"form", "statement"},
      {"qualified", false},
      {"settings",
       {{"message", "Save?"},
        {"title", "T"},
        {"help-file", ""},
        {"help-context", ""},
        {"icon", "question"},
        {"buttons", "yes-no"},
        {"default-button", "2"},
        {"modality", "application"},
        {"flags", nlohmann::json::array()},
        {"style", 292}}},
      {"kept", nlohmann::json::object()},
  };
  EXPECT_EQ(calls[0], first) << calls[0].dump(2);
  EXPECT_EQ(source.substr(8, 68 - 8),
            "MsgBox \"Save?\", vbQuestion + vbYesNo + vbDefaultButton2, \"T\"");

  // This call's text is an expression and no plain literal, so the message setting is null and the
  // code stands under `kept`. The span starts at the qualifier VBA., not at MsgBox.
  EXPECT_EQ(calls[1]["form"], "function");
  EXPECT_EQ(calls[1]["qualified"], true);
  EXPECT_EQ(calls[1]["settings"]["message"], nullptr);
  EXPECT_EQ(calls[1]["kept"], (nlohmann::json{{"message", "\"File \" & s"}}));
  EXPECT_EQ(calls[1]["span"]["begin"]["column"], 7);

  const nlohmann::json refusal = {
      {"argument", "style"},
      {"offset", 128},
      {"line", 4},
      {"column", 15},
      {"reason", "adds up to 80, which is no icon"},
      {"sentence", "The style at line 4, column 15 adds up to 80, which is no icon."},
  };
  EXPECT_EQ(calls[2]["refusal"], refusal) << calls[2].dump(2);
  EXPECT_FALSE(calls[2].contains("settings"));

  // Without --all the result is a single object, or null with status 5 when there is no call, so
  // the output is valid JSON in both cases.
  const ProcessResult one = RunTool(Rewrite({"--json"}), "MsgBox \"x\"");
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(nlohmann::json::parse(one.out).is_object()) << one.out;
  const ProcessResult none = RunTool(Rewrite({"--json"}), "x = 1");
  EXPECT_EQ(none.status, 5);
  EXPECT_EQ(nlohmann::json::parse(none.out), nullptr);
}

// As LibreOffice stores Module1 of a library: the source as XML character data.
constexpr const char* kStoredHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
    "\"module.dtd\">\n"
    "<script:module xmlns:script=\"http://openoffice.org/2000/script\" script:name=\"Module1\" "
    "script:language=\"StarBasic\" script:moduleType=\"normal\">REM  *****  BASIC  *****\n";
constexpr const char* kStoredTail = "End Sub\n</script:module>";

TEST(StatementRewrite, RewritesAStoredModuleInItsOwnEncoding) {
  // The first call names an MB_ constant and the second gives a bare 16, so their dialects differ:
  // one gets MB_ICONQUESTION, the other vbQuestion. The entities around and inside both calls must
  // come back as they were.
  const std::string body =
      "Sub Main\n"
      "\tIf x &lt; 1 Then MsgBox &quot;It&apos;s &lt;low&gt;&quot;, MB_ICONSTOP &apos; &amp; why\n"
      "\tMsgBox &quot;File &quot; &amp; sName, 16\n";
  const std::string stored = kStoredHead + body + kStoredTail;
  const std::string rewritten =
      kStoredHead +
      Replaced(Replaced(body, "MsgBox &quot;It&apos;s &lt;low&gt;&quot;, MB_ICONSTOP",
                        "MsgBox &quot;It&apos;s &lt;low&gt;&quot; , MB_ICONQUESTION"),
               "MsgBox &quot;File &quot; &amp; sName, 16",
               "MsgBox &quot;File &quot; &amp; sName , vbQuestion") +
      kStoredTail;
  TemporaryFolder folder;
  const std::string path = (folder.Path() / "Module1.xba").string();
  Put(path, stored);
  // New text is written encoded: the message's double quote leaves the literal as chr( 34), and
  // its other special characters become entities. XML itself defines just lt, gt, amp, quot and
  // apos, so nbsp names nothing here; that run ends with status 2 and prints no module.
  const ToolCase cases[] = {
      {"to standard output", Rewrite({"--all", "-i", "question"}, path), "", rewritten, "", 0},
      {"from standard input", Rewrite({"--all", "-i", "question"}), stored, rewritten, "", 0},
      {"a message with every entity", Rewrite({"-m", "a<b>&\"c'"}),
       std::string(kStoredHead) + "MsgBox &quot;x&quot;\n" + kStoredTail,
       std::string(kStoredHead) +
           "MsgBox &quot;a&lt;b&gt;&amp;&quot;+chr( 34)+&quot;c&apos;&quot;\n" + kStoredTail,
       "", 0},
      {"an entity that names no character", Rewrite({}),
       std::string(kStoredHead) + "MsgBox &quot;x&nbsp;&quot;\n" + kStoredTail, "",
       "<stdin>:4:15: the stored module has an entity that names no character.\n", 2},
  };
  ExpectEachRun(cases);

  // Spans, lines and columns are the file's own, entities counted as they are written.
  const ProcessResult run = RunTool(Rewrite({"--json", "--all"}, path));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json calls = nlohmann::json::parse(run.out);
  ASSERT_EQ(calls.size(), 2u);
  const std::size_t begin = calls[0]["span"]["begin"]["offset"];
  const std::size_t end = calls[0]["span"]["end"]["offset"];
  EXPECT_EQ(stored.substr(begin, end - begin),
            "MsgBox &quot;It&apos;s &lt;low&gt;&quot;, MB_ICONSTOP");
  EXPECT_EQ(calls[0]["span"]["begin"]["line"], 5);
  // The entity before the call counts as its four characters; in the decoded line the call would
  // start at column 16.
  EXPECT_EQ(calls[0]["span"]["begin"]["column"], 19);
  EXPECT_EQ(calls[0]["span"]["end"]["column"], 19 + end - begin);
  // Values, unlike places, are given decoded.
  EXPECT_EQ(calls[0]["settings"]["message"], "It's <low>");
  EXPECT_EQ(calls[1]["kept"]["message"], "\"File \" & sName");
  EXPECT_EQ(calls[1]["span"]["begin"]["line"], 6);
}

TEST(StatementRewrite, ListsItsExitStatusesInItsHelp) {
  const ProcessResult run = RunTool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("5 a call cannot be rewritten, or the text holds none."),
            std::string::npos)
      << run.out;
}

}  // namespace
