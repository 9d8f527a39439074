/*
 * Runs the server on a single thread around poll, which waits for the client's input and the
 * builder's descriptor together. Bytes read are gathered into frames, and each complete frame is
 * served before the next read. Answers are written from within those calls through the sender, so
 * a failed write is noted in a flag that ends the loop.
 */
#include "ServerLoop.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "BuilderDialogs.h"
#include "FrameReader.h"
#include "LanguageServer.h"

namespace tarvix::lsp {
namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

// Writes all of `bytes`; false once the client is gone.
bool WriteAll(int fd, std::string_view bytes) {
  // A pipe may take only part of the bytes, so the rest is offered again.
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

int ServerLoop::Run(BuilderDialogs* dialogs, const char* version) {
  bool clientGone = false;
  // Once a write has failed, later messages are dropped without another try.
  LanguageServer server(
      [&](const std::string& body) { clientGone = clientGone || !WriteAll(output_, Framed(body)); },
      version, dialogs);
  FrameReader frames(kMostMessageBytes);
  std::string buffer(kReadBytes, '\0');
  while (!server.Ended() && !clientGone) {
    // poll passes over a negative descriptor, so -1 stands for no builder. The descriptor is asked
    // for each round because it can change between rounds.
    std::array<pollfd, 2> watched{{{input_, POLLIN, 0}, {-1, POLLIN, 0}}};
    if (dialogs != nullptr) {
      watched[1].fd = dialogs->Descriptor();
    }
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (watched[1].fd >= 0 && (watched[1].revents & POLLIN) != 0) {
      dialogs->Ready();
    }
    // A hang-up or error also leads to the read, which takes any bytes left and then reports the
    // end.
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    const ssize_t got = read(input_, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (got <= 0) {
      server.InputEnded();
      break;
    }
    frames.Append(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    // One read can hold several messages or part of one; those behind an `exit` are not served.
    while (!server.Ended()) {
      std::optional<Frame> frame = frames.Next();
      if (!frame) {
        break;
      }
      if (frame->Outcome == Frame::Kind::Message) {
        server.Serve(frame->Body);
      } else {
        server.Refuse(*frame);
      }
    }
  }
  return server.ExitStatus();
}

}  // namespace tarvix::lsp
