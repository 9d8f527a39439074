#include <CLI/CLI.hpp>

#include "StartupRegistration.h"

int main(int argc, char** argv) {
  // Registration comes first whatever the flags, and needs no display or bus.
  tarvix::Main();
  CLI::App cli{"Tarvix writes a Visual Basic MsgBox statement for you.", "tarvix"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  CLI11_PARSE(cli, argc, argv);
  return 0;
}
