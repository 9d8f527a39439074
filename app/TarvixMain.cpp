#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QPointer>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "AutomationServer.h"
#include "BuilderWindow.h"
#include "ServiceRegistration.h"
#include "StartupRegistration.h"

namespace {

// Stands in for the builder dialog until it lands: one window per process, activated when open.
class InterimBuilder : public tarvix::BuilderWindow {
 public:
  void Show() override {
    if (!dialog_) {
      dialog_ = new QDialog;
      dialog_->setAttribute(Qt::WA_DeleteOnClose);
      dialog_->setWindowTitle(QStringLiteral("Tarvix"));
      dialog_->resize(451, 286);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
  }

 private:
  QPointer<QDialog> dialog_;
};

int Report(const std::optional<std::string>& failure) {
  if (failure) {
    std::fprintf(stderr, "tarvix: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}

int ServeAutomation(int argc, char** argv) {
  // Without a display Qt would abort; the bus starts us with its own activation environment.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "tarvix: no display is set; give the session bus one with "
                 "dbus-update-activation-environment DISPLAY.\n");
    return 1;
  }
  QApplication app(argc, argv);
  InterimBuilder builder;
  return tarvix::AutomationServer(QDBusConnection::sessionBus(), builder).Run();
}

}  // namespace

int main(int argc, char** argv) {
  // Registration comes first whatever the flags, and needs no display or bus.
  tarvix::Main();
  CLI::App cli{"Tarvix writes a Visual Basic MsgBox statement for you.", "tarvix"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  bool automation = false;
  bool regserver = false;
  bool unregserver = false;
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
  if (automation) {
    return ServeAutomation(argc, argv);
  }
  return 0;
}
