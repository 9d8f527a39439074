// tarvix-lsp as an editor meets it, each against its baseline in the same run, through pipes to
// the real program. Targets: from the start to the answer of initialize within 1.5 times the
// whole run of `tarvix-statement --version`; a code action at a call of a 10 000-line module
// within 10 times the same in a 10-line one; a one-character change of a 10 000-line module
// until its diagnostics are published within 10 times the same in a 10-line one.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RatioReporter.h"

extern char** environ;

namespace {

using Json = nlohmann::json;

constexpr double kMaxStartRatio = 1.5;
// A module 1000 times as long may cost at most 10 times as much, so only a small part of the work
// may grow with the module's length.
constexpr double kMaxSizeRatio = 10.0;
// main builds the benchmark names from these sizes, while its ratios look the names up as fixed
// text such as "code-action/10000", so both have to change together.
constexpr std::size_t kSmallLines = 10;
constexpr std::size_t kLargeLines = 10000;

std::string tool;
std::string server;

// Ten lines of a module at a time, with a call in each of the forms people write, and in every
// hundredth block a call that draws a warning, as in code that is being worked on.
std::string Module(std::size_t lines) {
  constexpr std::size_t kWarnedBlock = 100;
  constexpr std::size_t kWarnedLine = 6;
  // The order counts: CallLine relies on entry 4 being a call, and kWarnedLine replaces entry 6,
  // also a call.
  static const std::vector<std::string> kBlock = {
      "Sub Save(sName As String)",
      "    Dim n As Integer ' the count so far",
      "    n = n + 1: s = \"MsgBox is not called here\"",
      "    If MsgBox(\"Save \" & sName & \"?\", vbQuestion + vbYesNo, \"Save\") = vbYes Then",
      "        MsgBox \"Saved.\", vbInformation, \"Save\"",
      "    End If",
      "    MsgBox \"Done with \" & sName, vbOKCancel + vbDefaultButton2",
      "    n = 0",
      "End Sub",
      "",
  };
  std::string module;
  for (std::size_t i = 0; i < lines; ++i) {
    const bool warned = i % (kBlock.size() * kWarnedBlock) == kWarnedLine;
    module += (warned ? "    MsgBox \"Done\", vbOKCancel + vbDefaultButton3"
                      : kBlock[i % kBlock.size()]) +
              "\n";
  }
  return module;
}

pid_t Spawn(const std::vector<std::string>& command, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on 0 and 1 do not have the close-on-exec flag, so they survive into the program
  // while the O_CLOEXEC originals close there.
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One server process with pipes to it, as an editor holds it.
class Client {
 public:
  Client() {
    int toServer[2];
    int fromServer[2];
    // Close-on-exec keeps the client's own ends out of the server. If the server inherited
    // toServer[1], closing in_ would never bring its input to an end.
    if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) {
      std::exit(1);
    }
    pid_ = Spawn({server}, toServer[0], fromServer[1]);
    // With the bench's copy of fromServer[1] still open, a read after the server's death would
    // block for good instead of returning 0 to Fill.
    close(toServer[0]);
    close(fromServer[1]);
    in_ = toServer[1];
    out_ = fromServer[0];
  }
  ~Client() {
    // The pipes close before the wait, so that a server reading its input meets the end of it;
    // waiting first would leave each side waiting for the other. No shutdown request is sent.
    close(in_);
    close(out_);
    waitpid(pid_, nullptr, 0);
  }

  void Send(const Json& message) {
    const std::string body = message.dump();
    const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (write(in_, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size())) {
      std::exit(1);
    }
  }

  // Takes one framed message off the front of buffer_, reading only while it is incomplete. For
  // "Content-Length: 52" the blank line is found at 18, the body starts at 22 and the message ends
  // at 74; what lies beyond stays for the next call.
  Json Receive() {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      Fill();
    }
    // The first colon is taken to be Content-Length's, so that field must lead the header; stoul
    // skips the space and stops at the line end.
    const std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
    while (buffer_.size() < end + 4 + length) {
      Fill();
    }
    Json message = Json::parse(buffer_.substr(end + 4, length));
    buffer_.erase(0, end + 4 + length);
    return message;
  }

  // The answer to request `id`, passing over what comes before it.
  Json AnswerTo(int id) {
    while (true) {
      Json message = Receive();
      // A request from the server may carry the same id, but it has a method as well, which an
      // answer lacks.
      if (message.contains("id") && message["id"] == id && !message.contains("method")) {
        return message;
      }
    }
  }

  // Drops the messages that come before, diagnostics of other versions included, so that a change
  // is timed to its own result and not to an earlier one.
  void WaitForDiagnostics(int version) {
    while (true) {
      const Json message = Receive();
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["version"] == version) {
        return;
      }
    }
  }

  void Initialize() {
    Send({{"jsonrpc", "2.0"},
          {"id", 0},
          {"method", "initialize"},
          {"params", {{"capabilities", {{"workspace", {{"applyEdit", true}}}}}}}});
    AnswerTo(0);
    Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
  }

  // Returns only after the first diagnostics, so that the first timed request does not also pay
  // for the opening.
  void Open(const std::string& text) {
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", "file:///bench/Module1.bas"},
              {"languageId", "vb"},
              {"version", 1},
              {"text", text}}}}}});
    WaitForDiagnostics(1);
  }

 private:
  void Fill() {
    char chunk[65536];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got <= 0) {
      std::fprintf(stderr, "tarvix-lsp ended\n");
      std::exit(1);
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }

  pid_t pid_;
  int in_;
  int out_;
  std::string buffer_;
};

void VersionRun(benchmark::State& state) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (auto _ : state) {
    const pid_t pid = Spawn({tool, "--version"}, null, null);
    waitpid(pid, nullptr, 0);
  }
  close(null);
}

void InitializeAnswer(benchmark::State& state) {
  for (auto _ : state) {
    // On the heap so that its destructor, which waits for the server to exit, can run while the
    // timer is paused; the start of the process in the constructor is timed.
    Client* client = new Client;
    client->Send({{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "initialize"},
                  {"params", {{"capabilities", Json::object()}}}});
    client->AnswerTo(1);
    state.PauseTiming();
    delete client;
    state.ResumeTiming();
  }
}

// The middle line of the module that holds a call, and a place inside its message.
std::size_t CallLine(std::size_t lines) {
  // Rounds the middle down to a block's start and adds 4: 10 lines give 4, 10 000 give 5004.
  // Neither is a warned line, as those end in 6.
  return (lines / 2) / 10 * 10 + 4;
}

void CodeAction(benchmark::State& state, std::size_t lines) {
  Client client;
  client.Initialize();
  client.Open(Module(lines));
  const std::size_t line = CallLine(lines);
  int id = 10;
  for (auto _ : state) {
    client.Send({{"jsonrpc", "2.0"},
                 {"id", ++id},
                 {"method", "textDocument/codeAction"},
                 {"params",
                  {{"textDocument", {{"uri", "file:///bench/Module1.bas"}}},
                   {"range",
                    {{"start", {{"line", line}, {"character", 12}}},
                     {"end", {{"line", line}, {"character", 12}}}}},
                   {"context", {{"diagnostics", Json::array()}}}}}});
    const Json answer = client.AnswerTo(id);
    if (answer["result"].empty()) {
      state.SkipWithError("no code action at the call");
      break;
    }
  }
}

// A character typed into the call's message, then taken out again, each until the diagnostics
// of its version come.
void Change(benchmark::State& state, std::size_t lines) {
  Client client;
  client.Initialize();
  client.Open(Module(lines));
  const std::size_t line = CallLine(lines);
  int version = 1;
  for (auto _ : state) {
    ++version;
    // Version 2 inserts "x" at 17, turning "Saved." into "Sxaved.", and version 3 removes 17 to 18
    // again. The module therefore stays within one character of its first length however many
    // iterations run.
    const bool typing = version % 2 == 0;
    const Json start = {{"line", line}, {"character", 17}};
    const Json end = {{"line", line}, {"character", typing ? 17 : 18}};
    client.Send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", "file:///bench/Module1.bas"}, {"version", version}}},
                   {"contentChanges", Json::array({{{"range", {{"start", start}, {"end", end}}},
                                                    {"text", typing ? "x" : ""}}})}}}});
    client.WaitForDiagnostics(version);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lsp_bench TARVIX-STATEMENT TARVIX-LSP [benchmark flags]\n");
    return 2;
  }
  tool = argv[1];
  server = argv[2];
  // Drops the two paths yet keeps the program name first: "lsp_bench A B --flag" becomes
  // "lsp_bench --flag". Both paths must be copied before this, as argv[2] is overwritten.
  argv[2] = argv[0];
  argc -= 2;
  argv += 2;
  const auto add = [](const std::string& name, auto&& run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->ComputeStatistics("min", RatioReporter::Fastest)
        ->Unit(benchmark::kMicrosecond);
  };
  add("start/tarvix-statement-version", VersionRun);
  add("start/tarvix-lsp-initialize", InitializeAnswer);
  for (std::size_t lines : {kSmallLines, kLargeLines}) {
    add("code-action/" + std::to_string(lines),
        [lines](benchmark::State& state) { CodeAction(state, lines); });
    add("change/" + std::to_string(lines),
        [lines](benchmark::State& state) { Change(state, lines); });
  }
  RatioReporter reporter;
  reporter.RunAll(argc, argv,
                  {"--benchmark_repetitions=7", "--benchmark_display_aggregates_only=true"});

  const auto& t = reporter.seconds;
  const auto ratio = [&](const std::string& a, const std::string& b) {
    // -1 marks a benchmark that left no time, for example one filtered out; a real ratio is never
    // negative.
    return t.contains(a) && t.contains(b) ? t.at(a) / t.at(b) : -1.0;
  };
  const double start = ratio("start/tarvix-lsp-initialize", "start/tarvix-statement-version");
  const double action = ratio("code-action/10000", "code-action/10");
  const double change = ratio("change/10000", "change/10");
  if (start < 0 || action < 0 || change < 0) {
    std::printf("\nThe ratios need every benchmark; run without a filter.\n");
    return 0;
  }
  const bool ok = start <= kMaxStartRatio && action <= kMaxSizeRatio && change <= kMaxSizeRatio;
  std::printf("\ninitialize answered / tarvix-statement --version: %.2f (target <= %.1f)\n", start,
              kMaxStartRatio);
  std::printf("code action, 10 000 lines / 10 lines: %.2f (target <= %.0f)\n", action,
              kMaxSizeRatio);
  std::printf("change to diagnostics, 10 000 lines / 10 lines: %.2f (target <= %.0f)\n", change,
              kMaxSizeRatio);
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
