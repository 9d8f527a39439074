#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs the tool with `input` on its standard input. Output is drained while input is written,
// so that a long message cannot dead-lock the two pipes.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      close(fd);
    std::vector<char*> argv{const_cast<char*>(TARVIX_STATEMENT_TOOL)};
    for (const auto& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ToolRun run;
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
  }
  bool inOpen = !input.empty(), outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
    poll(fds, 3, -1);
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      bool& open = i == 0 ? outOpen : errOpen;
      if (open && (fds[i].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          open = false;
        } else {
          (i == 0 ? run.out : run.err).append(buffer, n);
        }
      }
    }
    if (inOpen && (fds[2].revents & (POLLOUT | POLLERR))) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      written += n > 0 ? n : 0;
      if (n < 0 || written == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct ToolCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

constexpr const char* kInitial = "MsgBox \"Your Dialog Message here.\" , vbCritical , \"Dialog\"\n";

TEST(StatementTool, PrintsTheStatementAndReportsAsTheBuilderDoes) {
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
       "",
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
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args, c.input);
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

TEST(StatementTool, RefusesBadInputWithOneLineAndStatusTwo) {
  const std::vector<std::string> cases[] = {
      {"--nope"},    {"-i", "bogus"},  {"-i", "2"},     {"-b", "OK"},
      {"-d", "0"},   {"-d", "4"},      {"-M", "modal"}, {"-c", "1\n2", "-f", "x.hlp"},
      {"-c", "1\r"}, {"a", "-m", "b"}, {"a", "b"},
  };
  for (const auto& args : cases) {
    const ToolRun run = RunTool(args);
    const std::string trace = ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 2) << trace;
    EXPECT_EQ(run.out, "") << trace;
    ASSERT_FALSE(run.err.empty()) << trace;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << trace << run.err;
    EXPECT_TRUE(run.err.starts_with("tarvix-statement: ")) << trace << run.err;
  }
}

TEST(StatementTool, ReadsALongMessageFromStandardInput) {
  const std::string line(59, 'x');
  std::string input;
  for (int i = 0; i < 20000; ++i)
    input += line + "\n";
  const ToolRun run = RunTool({"-"}, input);
  EXPECT_EQ(run.status, 0);
  // 20000 lines give 19999 line breaks once the final one is dropped.
  std::size_t terms = 0;
  for (std::size_t at = 0; (at = run.out.find("+chr( 13)", at)) != std::string::npos; ++at)
    ++terms;
  EXPECT_EQ(terms, 19999u);
}

}  // namespace
