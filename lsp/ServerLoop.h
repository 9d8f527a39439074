#pragma once

namespace tarvix::lsp {

class BuilderDialogs;
class LanguageServer;

/// Serves the client on two descriptors, standard input and output as a rule: reads what comes
/// in, cuts it into messages and hands them to the server, and writes what the server sends,
/// until the server has ended or the input ends. Also watches the builder's descriptor, when
/// there is one, so that its answers are taken between the client's messages.
class ServerLoop {
 public:
  ServerLoop(int input, int output) : input_(input), output_(output) {}

  /// Serves until the end; the exit status the protocol asks for.
  int Run(BuilderDialogs* dialogs, const char* version);

 private:
  int input_;
  int output_;
};

}  // namespace tarvix::lsp
