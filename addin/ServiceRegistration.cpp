/*
 * Writes and removes the per-user D-Bus service file that lets the bus start the program with
 * `--automation`. Registering and unregistering work out the same path from the environment, so
 * they meet at one file only while XDG_DATA_HOME and the home folder stay the same. Both return a
 * sentence for the user on failure and nothing on success.
 */
#include "ServiceRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "AutomationServer.h"

namespace tarvix {

namespace {

// The bus reads Exec like a shell command line, so a path with blanks or quotes is quoted.
std::string QuotedForExec(const std::string& path) {
  const bool plain = path.find_first_not_of(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                         "0123456789/._+-") == std::string::npos;
  if (plain) {
    return path;
  }
  std::string quoted = "'";
  for (const char c : path) {
    // Inside single quotes a quote must be closed, escaped and reopened: `/a'b` becomes
    // `'/a'\''b'`, while `/my app` only gains the outer quotes.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

std::string ServiceRegistration::ServiceFilePath() {
  // A relative XDG_DATA_HOME is ignored, as XDG has it.
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // With the variable unset and the home folder `/home/u`, the file lands in
  // `/home/u/.local/share/dbus-1/services/`.
  if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return (dataHome + QStringLiteral("/dbus-1/services/") + QLatin1String(kFileName)).toStdString();
}

std::string ServiceRegistration::ServiceFileText(const std::string& executable) {
  return std::string("[D-BUS Service]\nName=") + AutomationServer::kServiceName +
         "\nExec=" + QuotedForExec(executable) + " --automation\n";
}

std::optional<std::string> ServiceRegistration::Register(const std::string& executable) {
  const QString path = QString::fromStdString(ServiceFilePath());
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    return "Tarvix could not create the folder " + folder.toStdString() + ".";
  }
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
  // leaves an earlier registration intact.
  QSaveFile file(path);
  const std::string text = ServiceFileText(executable);
  // The order matters: a short write skips the commit.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    return "Tarvix could not write " + path.toStdString() + ": " +
           file.errorString().toStdString() + ".";
  }
  return std::nullopt;
}

std::optional<std::string> ServiceRegistration::Unregister() {
  QFile file(QString::fromStdString(ServiceFilePath()));
  // A file that is not there counts as success, so unregistering twice is harmless.
  if (file.exists() && !file.remove()) {
    return "Tarvix could not remove " + file.fileName().toStdString() + ": " +
           file.errorString().toStdString() + ".";
  }
  return std::nullopt;
}

}  // namespace tarvix
