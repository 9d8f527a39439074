#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Environment.h"

namespace tarvix {

/// Where one of a child's standard streams goes.
struct Stream {
  enum class Kind { Pipe, Inherit, Closed, File };
  Kind kind = Kind::Pipe;
  /// The file opened for Kind::File, such as /dev/null, /dev/full or a folder.
  std::string path;

  static Stream Pipe() { return {}; }
  static Stream Inherit() { return {Kind::Inherit, {}}; }
  static Stream Closed() { return {Kind::Closed, {}}; }
  static Stream File(std::string path) { return {Kind::File, std::move(path)}; }
  static Stream Null() { return File("/dev/null"); }
};

/// What to run: the program (a path, or a name looked up in PATH) and its arguments, as bytes.
struct ProcessRequest {
  explicit ProcessRequest(std::vector<std::string> command) : command(std::move(command)) {}

  ProcessRequest& WithEnvironment(Environment variables) {
    environment = std::move(variables);
    return *this;
  }
  ProcessRequest& WithInput(std::string text) {
    input = std::move(text);
    return *this;
  }
  ProcessRequest& WithStreams(Stream input, Stream output, Stream errors) {
    in = std::move(input);
    out = std::move(output);
    err = std::move(errors);
    return *this;
  }
  /// Nothing to read, and the child's messages go where the test's own go.
  ProcessRequest& PassingOutputOn() {
    return WithStreams(Stream::Null(), Stream::Inherit(), Stream::Inherit());
  }

  std::vector<std::string> command;
  /// None: this process's own variables.
  std::optional<Environment> environment;
  /// Written to the child's standard input when it is a pipe, which then closes.
  std::string input;
  Stream in;
  Stream out;
  Stream err;
};

/// What a finished child left.
struct ProcessResult {
  std::string out;
  std::string err;
  /// The exit code, or -1 when the child was killed by a signal or did not end in time.
  int status = -1;
  bool timedOut = false;
};

/// One child process for the tests: started with its streams where the request puts them,
/// ended when the object goes.
class ChildProcess {
 public:
  static constexpr int kDefaultWaitMs = 60000;

  /// Whether process `pid`, ours or not, has ended: gone, or a zombie that its parent, perhaps
  /// a slow init, has yet to reap.
  static bool HasEnded(pid_t pid);

  /// Runs the request to its end, feeding the input while draining both outputs, so that long
  /// texts cannot dead-lock the pipes. A child still running after `ms` is killed.
  static ProcessResult Run(const ProcessRequest& request, int ms = kDefaultWaitMs);

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// False when the child could not be made; a program that cannot be run exits with 127.
  bool Start(const ProcessRequest& request);
  pid_t Pid() const { return pid_; }

  /// One line of the child's piped standard output, without its line end; none when the output
  /// ends or `ms` pass first.
  std::optional<std::string> ReadLine(int ms);

  /// Feeds the input, drains the outputs and waits for the end, for `ms` at most.
  ProcessResult Finish(int ms = kDefaultWaitMs);

  bool Running();
  /// Waits for the child to end by itself; false when it still runs after `ms`.
  bool WaitForExit(int ms);
  /// Whether the child ended by a normal exit, and with which code.
  bool ExitedNormally() const;
  int ExitCode() const;

  /// Asks the child to end, and kills it when it has not after `ms`.
  void Terminate(int ms = 20000);

 private:
  void Reap(int status);
  void CloseFd(int& fd);

  pid_t pid_ = -1;
  bool ended_ = false;
  int waitStatus_ = 0;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string input_;
  std::string pending_;
};

}  // namespace tarvix
