#include <CLI/CLI.hpp>
#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "Forms.h"
#include "StartupRegistration.h"

int main(int argc, char** argv) {
  // Registration comes first whatever the flags, and needs no display or bus.
  tarvix::Main();
  CLI::App cli{"Tarvix writes a Visual Basic MsgBox statement for you.", "tarvix"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  bool builder = false;
  cli.add_flag("--builder", builder, "Open the builder dialog");
  CLI11_PARSE(cli, argc, argv);
  if (!builder) {
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fputs("tarvix: there is no display to open the builder on.\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvix/pictures/Tarvix.xpm")));
  // The process ends when its last window has closed and nothing holds it, such as a copied
  // statement that no clipboard manager has taken over yet.
  tarvix::Forms::ShowBuilder();
  return QApplication::exec();
}
