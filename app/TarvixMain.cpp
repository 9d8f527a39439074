#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "AutomationServer.h"
#include "BuilderController.h"
#include "Dialect.h"
#include "ServiceRegistration.h"
#include "SessionBuilder.h"
#include "StartupRegistration.h"
#include "Utf8Validation.h"

namespace {

int Report(const std::optional<std::string>& failure) {
  if (failure) {
    std::fprintf(stderr, "tarvix: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  // Registration comes first whatever the flags, and needs no display or bus.
  tarvix::Main();
  CLI::App cli{"Tarvix writes a Visual Basic MsgBox statement for you.", "tarvix"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  bool openBuilder = false;
  bool automation = false;
  bool regserver = false;
  bool unregserver = false;
  CLI::Option* builderFlag = cli.add_flag("--builder", openBuilder, "Open the builder dialog");
  cli.add_flag("--automation", automation,
               "Serve TarvixTool.TVXClass to development environments on the session bus");
  cli.add_flag("--regserver", regserver,
               "Write the session bus's service file, so that the bus can start the add-in, and "
               "the add-in's description, by which hosts list it");
  cli.add_flag("--unregserver", unregserver, "Remove those two files");
  std::string dialectName(tarvix::DialectName(tarvix::Dialect::Vb4));
  cli.add_option("--dialect", dialectName, "The Basic the builder writes: vb4 | vb6 | libreoffice")
      ->capture_default_str();
  std::string statement;
  cli.add_option("--statement", statement,
                 "Open the builder on the MsgBox call in this Basic code, to change it")
      ->needs(builderFlag);
  // CLI11's own words, in one line that names the program as every other message does.
  cli.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string("tarvix: ") + error.what() + "\n";
  });
  CLI11_PARSE(cli, argc, argv);
  const std::optional<tarvix::Dialect> dialect = tarvix::DialectNamed(dialectName);
  if (!dialect) {
    std::fprintf(stderr, "tarvix: unknown --dialect \"%s\"; use one of: vb4, vb6, libreoffice.\n",
                 dialectName.c_str());
    return 2;
  }
  if (cli.count("--dialect") > 0 && !openBuilder) {
    std::fputs("tarvix: --dialect needs --builder.\n", stderr);
    return 2;
  }

  // One builder per session: a builder running already takes this show request over. Only a
  // dialect asked for is passed on, so that a plain second start keeps the running one's.
  tarvix::BuilderRequest request;
  if (cli.count("--dialect") > 0) {
    request.Language = dialect;
  }
  if (cli.count("--statement") > 0) {
    if (const std::optional<std::size_t> bad = tarvix::FirstBadUtf8Byte(statement)) {
      std::fprintf(stderr, "tarvix: the --statement is not UTF-8 at byte %zu (from 0).\n", *bad);
      return 2;
    }
    request.Statement = statement;
  }

  if (regserver) {
    return Report(tarvix::ServiceRegistration::Register(
        std::filesystem::canonical("/proc/self/exe").string()));
  }
  if (unregserver) {
    return Report(tarvix::ServiceRegistration::Unregister());
  }
  if (!openBuilder && !automation) {
    return 0;
  }
  if (!HasDisplay()) {
    // The bus starts the add-in with its own activation environment, which may lack one.
    std::fputs(automation ? "tarvix: there is no display for the add-in; give the session bus one "
                            "with dbus-update-activation-environment DISPLAY.\n"
                          : "tarvix: there is no display to open the builder on.\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Docks match windows to the desktop entry: a Wayland compositor by this id, an X11 task bar by
  // the class of WM_CLASS, the application's name, which the entry's StartupWMClass names. Qt
  // would take the name from however the program was started.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.ombrel.tarvix"));
  QApplication::setApplicationName(QStringLiteral("tarvix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvix/pictures/Tarvix.xpm")));
  // The builder's form object lives as long as the program, and its end ends the program. Started
  // on its own, the program is the builder, which is then its main window; the add-in's builder is
  // a tool of the development environment's.
  tarvix::BuilderController builder(automation ? tarvix::BuilderRole::Tool
                                               : tarvix::BuilderRole::MainWindow);
  if (automation) {
    return tarvix::AutomationServer(QDBusConnection::sessionBus(), builder).Run();
  }
  tarvix::SessionBuilder session(QDBusConnection::sessionBus(), builder);
  if (session.ClaimOrHandOver(request) == tarvix::SessionBuilder::Claim::HandedOver) {
    return 0;
  }
  // The process ends when its last window has closed and nothing holds it, such as a copied
  // statement that no clipboard manager has taken over yet.
  builder.Show(request);
  return QApplication::exec();
}
