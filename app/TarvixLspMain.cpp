#include <CLI/CLI.hpp>

#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "LazyBuilderDialogs.h"
#include "ServerLoop.h"

namespace {

// The bus module beside this program, as in the build, else in the install's private folder,
// found from the program's own; only its name, for the loader to look for, when the program
// cannot tell where it is.
std::string BusModule() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) {
    return TARVIX_LSP_BUS_MODULE;
  }
  const std::filesystem::path beside = self.parent_path() / TARVIX_LSP_BUS_MODULE;
  if (std::filesystem::exists(beside, failed)) {
    return beside;
  }
  return (self.parent_path() / TARVIX_LSP_BUS_INSTALLED_FOLDER / TARVIX_LSP_BUS_MODULE)
      .lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli(
      "Tarvix's language server: MsgBox conversions, warnings and hovers for Basic "
      "in any editor that speaks the Language Server Protocol, over standard input "
      "and output.",
      "tarvix-lsp");
  cli.set_version_flag("--version", TARVIX_VERSION);
  bool stdio = false;
  cli.add_flag("--stdio", stdio,
               "Speak over standard input and output, which the server always does; taken since "
               "many editors pass it");
  cli.footer(
      "Exit status: 0 after shutdown and exit; 1 when the input ended or exit came without "
      "shutdown; 2 for a wrong option.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = cli.exit(error);
    return status == 0 ? 0 : 2;
  }
  // A client that goes away makes a write fail, which ends the loop, rather than killing us.
  std::signal(SIGPIPE, SIG_IGN);
  // Without a display or a session bus there is no builder to open, and the actions are left out.
  const std::unique_ptr<tarvix::lsp::LazyBuilderDialogs> dialogs =
      tarvix::lsp::LazyBuilderDialogs::WhereThereIsADisplay(BusModule());
  return tarvix::lsp::ServerLoop(STDIN_FILENO, STDOUT_FILENO).Run(dialogs.get(), TARVIX_VERSION);
}
