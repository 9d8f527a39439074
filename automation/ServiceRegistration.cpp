#include "ServiceRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>

#include "AutomationServer.h"

namespace tarvix {

namespace {

// The bus reads an Exec value in two steps: first as a key of a desktop-style file, which turns
// \s, \t, \n, \r and \\ into their characters and rejects every other backslash; then the
// result as a shell-like command line, where single quotes keep everything but a single quote.
std::string ShellQuoted(const std::string& path) {
  const bool plain = path.find_first_not_of(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                         "0123456789/._+-") == std::string::npos;
  if (plain) {
    return path;
  }
  std::string quoted = "'";
  for (const char c : path) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string EscapedForKeyFile(const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The bus ignores a service file that is not UTF-8 throughout.
bool IsUtf8(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

QString DataHome() {
  // A relative XDG_DATA_HOME is ignored, as XDG has it.
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return dataHome;
}

// Writes `text` as the whole of the file at `path`, making its folder; on failure, the sentence.
std::optional<std::string> Written(const QString& path, QByteArrayView text) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    return "Tarvix could not create the folder " + folder.toStdString() + ".";
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), text.size()) != text.size() ||
      !file.commit()) {
    return "Tarvix could not write " + path.toStdString() + ": " +
           file.errorString().toStdString() + ".";
  }
  return std::nullopt;
}

std::optional<std::string> Removed(const QString& path) {
  QFile file(path);
  if (file.exists() && !file.remove()) {
    return "Tarvix could not remove " + path.toStdString() + ": " +
           file.errorString().toStdString() + ".";
  }
  return std::nullopt;
}

}  // namespace

std::string ServiceRegistration::ServiceFilePath() {
  return (DataHome() + QStringLiteral("/dbus-1/services/") + QLatin1String(kFileName))
      .toStdString();
}

std::string ServiceRegistration::DescriptionFilePath() {
  return (DataHome() + QStringLiteral("/tarvix/add-ins/") + QLatin1String(kDescriptionName))
      .toStdString();
}

std::optional<std::string> ServiceRegistration::ServiceFileText(const std::string& executable) {
  if (!IsUtf8(executable)) {
    return std::nullopt;
  }
  return std::string("[D-BUS Service]\nName=") + AutomationServer::kServiceName +
         "\nExec=" + EscapedForKeyFile(ShellQuoted(executable)) + " --automation\n";
}

std::optional<std::string> ServiceRegistration::Register(const std::string& executable) {
  const std::optional<std::string> text = ServiceFileText(executable);
  if (!text) {
    return std::string(
        "The session bus cannot start Tarvix from a path that is not UTF-8 text; "
        "move the program to a folder whose name is.");
  }
  if (std::optional<std::string> failure =
          Written(QString::fromStdString(ServiceFilePath()), QByteArrayView(*text))) {
    return failure;
  }
  QFile description(QStringLiteral(":/tarvix/") + QLatin1String(kDescriptionName));
  description.open(QIODevice::ReadOnly);
  return Written(QString::fromStdString(DescriptionFilePath()), description.readAll());
}

std::optional<std::string> ServiceRegistration::Unregister() {
  std::optional<std::string> failure = Removed(QString::fromStdString(ServiceFilePath()));
  const std::optional<std::string> descriptionFailure =
      Removed(QString::fromStdString(DescriptionFilePath()));
  return failure ? failure : descriptionFailure;
}

}  // namespace tarvix
