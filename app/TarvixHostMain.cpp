#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QMessageBox>

#include "HostWindow.h"

int main(int argc, char** argv) {
  CLI::App cli{"A small development environment that hosts the Tarvix add-in over the session bus.",
               "tarvix-host"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  CLI11_PARSE(cli, argc, argv);

  QApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QMessageBox::critical(
        nullptr, QStringLiteral("Tarvix Host"),
        QStringLiteral("The session bus cannot be reached: %1").arg(bus.lastError().message()));
    return 1;
  }
  tarvix::HostWindow window(bus);
  if (!window.IsServing()) {
    QMessageBox::critical(
        &window, window.windowTitle(),
        QStringLiteral("The host could not offer its objects on the session bus."));
    return 1;
  }
  window.show();
  window.ConnectSavedAddIns();
  return QApplication::exec();
}
