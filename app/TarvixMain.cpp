#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "AutomationServer.h"
#include "BuilderShowRequest.h"
#include "Forms.h"
#include "ServiceRegistration.h"
#include "SessionBuilder.h"
#include "StartupRegistration.h"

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
  bool builder = false;
  bool automation = false;
  bool regserver = false;
  bool unregserver = false;
  cli.add_flag("--builder", builder, "Open the builder dialog");
  cli.add_flag("--automation", automation,
               "Serve TarvixTool.TVXClass to development environments on the session bus");
  cli.add_flag("--regserver", regserver,
               "Write the session bus's service file, so that the bus can start the add-in");
  cli.add_flag("--unregserver", unregserver, "Remove that service file");
  CLI11_PARSE(cli, argc, argv);

  if (regserver) {
    return Report(tarvix::ServiceRegistration::Register(
        std::filesystem::canonical("/proc/self/exe").string()));
  }
  if (unregserver) {
    return Report(tarvix::ServiceRegistration::Unregister());
  }
  if (!builder && !automation) {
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
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvix/pictures/Tarvix.xpm")));
  if (automation) {
    tarvix::BuilderShowRequest showBuilder;
    return tarvix::AutomationServer(QDBusConnection::sessionBus(), showBuilder).Run();
  }
  // One builder per session: a builder running already takes this show request over.
  const QVariantMap settings;
  tarvix::SessionBuilder session(QDBusConnection::sessionBus());
  if (session.ClaimOrHandOver(settings) == tarvix::SessionBuilder::Claim::HandedOver) {
    return 0;
  }
  // The process ends when its last window has closed and nothing holds it, such as a copied
  // statement that no clipboard manager has taken over yet.
  tarvix::Forms::ShowBuilder(settings);
  return QApplication::exec();
}
