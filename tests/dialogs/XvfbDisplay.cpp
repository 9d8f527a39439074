#include "XvfbDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Qt's xcb platform asks the session bus about accessibility, and libdbus keeps that buffer for
// the life of the process. Only windows on a real display bring libdbus in.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace tarvix {

namespace {

pid_t StartQuietly(const char* program, const std::string& option, const std::string& value) {
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execlp(program, program, option.c_str(), value.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

void Stop(pid_t child) {
  if (child > 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace

XvfbDisplay::XvfbDisplay(bool withWindowManager) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    std::perror("pipe");
    std::exit(EXIT_FAILURE);
  }
  server_ = fork();
  if (server_ == 0) {
    close(pipeEnds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string displayFd = std::to_string(pipeEnds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1024x768x24",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  char digit = 0;
  while (read(pipeEnds[0], &digit, 1) == 1 && digit != '\n') {
    number += digit;
  }
  close(pipeEnds[0]);
  if (number.empty()) {
    std::fputs("Xvfb did not start.\n", stderr);
    std::exit(EXIT_FAILURE);
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (withWindowManager) {
    // Openbox runs its start-up command once it manages windows; earlier ones could go unmapped.
    char folder[] = "/tmp/tarvix-wm-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      std::perror("mkdtemp");
      std::exit(EXIT_FAILURE);
    }
    const std::string ready = std::string(folder) + "/ready";
    windowManager_ = StartQuietly("openbox", "--startup", "touch " + ready);
    for (int attempt = 0; attempt < 500 && access(ready.c_str(), F_OK) != 0; ++attempt) {
      usleep(10000);
    }
    const bool started = access(ready.c_str(), F_OK) == 0;
    unlink(ready.c_str());
    rmdir(folder);
    if (!started) {
      std::fputs("openbox did not start.\n", stderr);
      std::exit(EXIT_FAILURE);
    }
  }
}

XvfbDisplay::~XvfbDisplay() {
  Stop(windowManager_);
  Stop(server_);
}

}  // namespace tarvix
