/*
 * Answers what the program knows about itself from constants, build-time macros and the
 * executable's location; the help file path is the only value here that can be changed.
 */
#include "ApplicationInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace tarvix {
namespace {

// Empty until SetHelpFile() runs. HelpFile() does not fall back on DefaultHelpFile().
QString& helpFile() {
  static QString path;
  return path;
}

}  // namespace

QString ApplicationInfo::Title() {
  return QStringLiteral("Tarvix");
}

VersionNumbers ApplicationInfo::Version() {
  return {TARVIX_VERSION_MAJOR, TARVIX_VERSION_MINOR, TARVIX_VERSION_PATCH};
}

QString ApplicationInfo::ExecutableFolder() {
  // applicationDirPath() follows the /proc/self/exe link, so a bin/ symlink leads to lib/tarvix/.
  QString folder = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
  // An empty folder would make DefaultHelpFile() a path relative to the current directory.
  if (folder.isEmpty()) {
    return QStringLiteral("/");
  }
  return folder;
}

QString ApplicationInfo::DefaultHelpFile() {
  return QDir(ExecutableFolder()).filePath(QStringLiteral("tarvixtl.hlp"));
}

QString ApplicationInfo::HelpFile() {
  return helpFile();
}

void ApplicationInfo::SetHelpFile(const QString& path) {
  helpFile() = path;
}

}  // namespace tarvix
