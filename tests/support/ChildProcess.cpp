/*
 * Starts a program with fork and exec, exchanges text with it over pipes and collects its exit
 * status. Start leaves the parent's pipe ends in in_, out_ and err_, where -1 means that there is
 * none. ReadLine may then take single lines before Finish feeds the input, drains the rest and
 * waits. Running does the non-blocking reaping for the other waits, and once Reap has set ended_
 * the pid is not waited for or signalled again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

namespace tarvix {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A negative timeout would make poll wait without limit, so a passed deadline becomes 0.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Runs in the child between fork and exec, so it keeps to calls that are safe there.
void Place(const Stream& stream, int target, int pipeEnd, int flags) {
  if (stream.kind == Stream::Kind::Pipe) {
    // The copy made by dup2 does not inherit close-on-exec, so the target stays open in the new
    // program while the original pipe ends close.
    dup2(pipeEnd, target);
  } else if (stream.kind == Stream::Kind::File) {
    const int opened = open(stream.path.c_str(), flags);
    // If the target number was free, open may return that very number, and closing it would then
    // lose the stream.
    if (opened >= 0 && opened != target) {
      dup2(opened, target);
      close(opened);
    }
  }
}

}  // namespace

bool ChildProcess::HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  // The state follows the command's name, which is in parentheses and may hold any of them.
  const auto nameEnd = line.rfind(')');
  // Two places after the parenthesis is the state: in `7 (sh) Z 1` that is Z, a zombie, while X
  // means dead.
  return nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] == 'Z' ||
         line[nameEnd + 2] == 'X';
}

ProcessResult ChildProcess::Run(const ProcessRequest& request, int ms) {
  ChildProcess child;
  if (!child.Start(request)) {
    return {};
  }
  return child.Finish(ms);
}

ChildProcess::~ChildProcess() {
  Terminate();
  CloseFd(in_);
  CloseFd(out_);
  CloseFd(err_);
}

bool ChildProcess::Start(const ProcessRequest& request) {
  if (request.command.empty()) {
    return false;
  }
  // The argument and variable arrays are built before the fork, so the child has no memory to
  // allocate. They point into these strings, which must stay unchanged until exec.
  std::vector<std::string> texts = request.command;
  std::vector<char*> argv;
  for (auto& text : texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> variables =
      (request.environment ? *request.environment : Environment::Current()).Entries();
  std::vector<char*> envp;
  for (auto& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec, so that no other child holds a pipe open and hides its end.
  if ((request.in.kind == Stream::Kind::Pipe && pipe2(in, O_CLOEXEC) != 0) ||
      (request.out.kind == Stream::Kind::Pipe && pipe2(out, O_CLOEXEC) != 0) ||
      (request.err.kind == Stream::Kind::Pipe && pipe2(err, O_CLOEXEC) != 0)) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) {
        close(fd);
      }
    }
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    Place(request.in, STDIN_FILENO, in[0], O_RDONLY);
    Place(request.out, STDOUT_FILENO, out[1], O_WRONLY);
    Place(request.err, STDERR_FILENO, err[1], O_WRONLY);
    const Stream* streams[] = {&request.in, &request.out, &request.err};
    for (int fd = 0; fd < 3; ++fd) {
      if (streams[fd]->kind == Stream::Kind::Closed) {
        close(fd);
      }
    }
    // The program name is looked up in this process's PATH, not in the PATH of the variables being
    // passed.
    execvpe(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
    _exit(127);
  }
  // The parent has to give up the child's ends: while it held out[1], reading out[0] would never
  // reach the end.
  for (int fd : {in[0], out[1], err[1]}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  input_ = request.input;
  if (pid_ < 0) {
    CloseFd(in_);
    CloseFd(out_);
    CloseFd(err_);
    return false;
  }
  ended_ = false;
  if (in_ >= 0) {
    // A blocking write of a long input could stall here while the child is itself stuck writing
    // output that nobody drains.
    fcntl(in_, F_SETFL, O_NONBLOCK);
    if (input_.empty()) {
      CloseFd(in_);
    }
  }
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // One read can bring several lines. With `a\nb\nc` pending, this returns a and keeps `b\nc`
    // for later calls, and an unfinished last line stays for Finish to hand over.
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (out_ < 0) {
      return std::nullopt;
    }
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, MsLeft(deadline)) <= 0) {
      return std::nullopt;
    }
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) {
      CloseFd(out_);
    } else {
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }
}

ProcessResult ChildProcess::Finish(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  // A child that stops reading early must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  ProcessResult result;
  result.out = std::exchange(pending_, {});
  std::size_t written = 0;
  while ((out_ >= 0 || err_ >= 0 || in_ >= 0) && MsLeft(deadline) > 0) {
    // poll skips negative descriptors and reports no events for them, so closed streams can keep
    // their slots.
    pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
    if (poll(fds, 3, MsLeft(deadline)) <= 0) {
      continue;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out_ : err_;
      // A hang-up can arrive with data still in the pipe, so reading goes on until read returns 0.
      if (fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
          CloseFd(fd);
        } else {
          (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
        }
      }
    }
    if (in_ >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in_, input_.data() + written, input_.size() - written);
      written += put > 0 ? static_cast<std::size_t>(put) : 0;
      // A failed write, as when the child has closed its input, ends only the feeding; the outputs
      // are still drained.
      if (put < 0 || written == input_.size()) {
        CloseFd(in_);
      }
    }
  }
  CloseFd(in_);
  // The child may close its outputs and keep running, so its exit is awaited separately in the
  // time that remains.
  if (!WaitForExit(MsLeft(deadline))) {
    result.timedOut = true;
    // With 0 ms, SIGKILL follows SIGTERM unless the child has ended by the first check.
    Terminate(0);
    return result;
  }
  result.status = ExitCode();
  return result;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || ended_) {
    return false;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    Reap(status);
    return false;
  }
  return true;
}

bool ChildProcess::WaitForExit(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  // The state is checked before the deadline, so even a wait of 0 ms notices a child that has
  // already ended.
  while (Running()) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool ChildProcess::ExitedNormally() const {
  return ended_ && WIFEXITED(waitStatus_);
}

int ChildProcess::ExitCode() const {
  return ExitedNormally() ? WEXITSTATUS(waitStatus_) : -1;
}

void ChildProcess::Terminate(int ms) {
  if (!Running()) {
    return;
  }
  kill(pid_, SIGTERM);
  if (!WaitForExit(ms)) {
    kill(pid_, SIGKILL);
    int status = 0;
    // This wait can block because SIGKILL cannot be caught or ignored.
    waitpid(pid_, &status, 0);
    Reap(status);
  }
}

void ChildProcess::Reap(int status) {
  ended_ = true;
  waitStatus_ = status;
}

void ChildProcess::CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    // Resetting the caller's descriptor makes a second close harmless, as when the destructor
    // follows Finish.
    fd = -1;
  }
}

}  // namespace tarvix
