#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App cli{"Tarvix writes a Visual Basic MsgBox statement for you.", "tarvix"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  CLI11_PARSE(cli, argc, argv);
  return 0;
}
