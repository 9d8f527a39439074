/*
 * Gathers a descriptor's bytes until the end of input and, for standard input, drops one final
 * line end.
 */
#include "StandardInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> ReadToTheEnd(int fd, std::string& failure) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) {
      return text;
    }
    if (got < 0) {
      // A signal interrupted the read before any byte came, so it is tried again and the text so
      // far is kept.
      if (errno == EINTR) {
        continue;
      }
      failure = std::strerror(errno);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadStandardInput(std::string& failure) {
  std::optional<std::string> text = ReadToTheEnd(STDIN_FILENO, failure);
  // `echo` adds one line end that the user did not mean as part of the message.
  if (text && text->ends_with("\r\n")) {
    // CR LF is tested before the bare LF, or its CR would stay behind.
    text->resize(text->size() - 2);
  } else if (text && text->ends_with('\n')) {
    text->pop_back();
  }
  return text;
}
