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

XvfbDisplay::XvfbDisplay() {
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
}

XvfbDisplay::~XvfbDisplay() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

}  // namespace tarvix
