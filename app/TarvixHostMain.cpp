/*
 * Runs the add-in host in one of two forms: main parses the options, then hands over to RunBridge
 * or RunWindow, whose result becomes the exit status. Both create the Qt application first, reach
 * for the session bus, then build their host object and ask whether it is serving. A failure of
 * either check ends the program with 1; otherwise the event loop runs until something quits it.
 */
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "HostBridge.h"
#include "HostWindow.h"

namespace {

// Without a window: the environment on the other end of the pipe shows the menu.
int RunBridge(int argc, char** argv, const QString& dialect) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "tarvix-host: the session bus cannot be reached: %s\n",
                 bus.lastError().message().toLocal8Bit().constData());
    return 1;
  }
  tarvix::HostBridge bridge(bus, dialect);
  if (!bridge.IsServing()) {
    std::fprintf(stderr, "tarvix-host: the host could not offer its objects on the session bus.\n");
    return 1;
  }
  // Queued, because quit does nothing before exec runs: a Finished emitted while Start is still
  // working is delivered once the loop is up.
  QObject::connect(&bridge, &tarvix::HostBridge::Finished, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  bridge.Start();
  return QCoreApplication::exec();
}

int RunWindow(int argc, char** argv, const QString& dialect, const QString& module) {
  QApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QMessageBox::critical(
        nullptr, QStringLiteral("Tarvix Host"),
        QStringLiteral("The session bus cannot be reached: %1").arg(bus.lastError().message()));
    return 1;
  }
  tarvix::HostWindow window(bus, dialect);
  if (!window.IsServing()) {
    QMessageBox::critical(
        &window, window.windowTitle(),
        QStringLiteral("The host could not offer its objects on the session bus."));
    return 1;
  }
  // Done before the window is shown, so a module that cannot be opened ends the program with 1 and
  // a line on stderr.
  if (!module.isEmpty()) {
    if (const std::optional<QString> failure = window.OpenModule(module)) {
      std::fprintf(stderr, "tarvix-host: %s\n", failure->toLocal8Bit().constData());
      return 1;
    }
  }
  window.show();
  window.ConnectSavedAddIns();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"A small development environment that hosts the Tarvix add-in over the session bus.",
               "tarvix-host"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  bool bridge = false;
  std::string dialect = "vb4";
  std::string module;
  cli.add_flag("--bridge", bridge,
               "serve the host's objects for an environment that talks over standard input and "
               "output, without a window");
  cli.add_option("--dialect", dialect, "the Basic of the host's code windows")
      ->check(CLI::IsMember({"vb4", "vb6", "libreoffice"}));
  // Together with --bridge this is a parse error, which is why RunBridge takes no module.
  cli.add_option("FILE", module, "a module (UTF-8) to show in the code window")
      ->excludes("--bridge");
  cli.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string("tarvix-host: ") + error.what() + "\n";
  });
  // Returns from main on a wrong option, and also after --help or --version; past it, dialect is
  // one of the three names.
  CLI11_PARSE(cli, argc, argv);
  const QString hostDialect = QString::fromStdString(dialect);
  return bridge ? RunBridge(argc, argv, hostDialect)
                : RunWindow(argc, argv, hostDialect, QString::fromLocal8Bit(module));
}
