#include "AddInDescription.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

namespace tarvix {

namespace {

// A description is a few lines; anything larger in the folder is not one, and is not read.
constexpr qint64 kLargestFile = 64 * 1024;
constexpr char kSuffix[] = ".desktop";

// The user's folder by the rule by which `tarvix --regserver` writes there (a relative
// XDG_DATA_HOME is ignored, as XDG says, where Qt would take it), then the system's folders as Qt
// reads XDG_DATA_DIRS, after its first entry, which is Qt's own idea of the user's folder.
QStringList DataFolders() {
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty() || QDir::isRelativePath(home)) {
    home = QDir::homePath() + QStringLiteral("/.local/share");
  }
  QStringList folders{home};
  folders += QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).mid(1);
  return folders;
}

// A value as the Desktop Entry format escapes it: \s, \n, \t, \r and \\. Any other backslash is
// kept as it stands, since a person reads the value.
QString Unescaped(QByteArrayView value) {
  QByteArray plain;
  plain.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      plain += c;
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        plain += ' ';
        break;
      case 'n':
        plain += '\n';
        break;
      case 't':
        plain += '\t';
        break;
      case 'r':
        plain += '\r';
        break;
      case '\\':
        plain += '\\';
        break;
      default:
        plain += c;
        continue;
    }
    ++i;
  }
  return QString::fromUtf8(plain);
}

}  // namespace

std::optional<AddInDescription> AddInDescription::FromKeyFile(QByteArrayView text) {
  // Read by the Desktop Entry rules, which QSettings does not keep: there a ';' ends a value, a
  // ',' makes it a list and a '#' line is a key, and a comment holds all three.
  AddInDescription description;
  bool inEntry = false;
  while (!text.isEmpty()) {
    const qsizetype end = text.indexOf('\n');
    const QByteArrayView line = (end < 0 ? text : text.first(end)).trimmed();
    text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    if (line.isEmpty() || line.startsWith('#')) {
      continue;
    }
    if (line.startsWith('[')) {
      inEntry = line == QByteArrayView("[Desktop Entry]");
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!inEntry || equals < 0) {
      continue;
    }
    const QByteArrayView key = line.first(equals).trimmed();
    const QString value = Unescaped(line.sliced(equals + 1).trimmed());
    if (key == QByteArrayView("X-AddIn-ProgId")) {
      description.progId = value;
    } else if (key == QByteArrayView("Name")) {
      description.name = value;
    } else if (key == QByteArrayView("Comment")) {
      description.comment = value;
    }
  }
  if (description.progId.isEmpty()) {
    return std::nullopt;
  }
  return description;
}

QList<AddInDescription> AddInDescription::ReadAll() {
  QList<AddInDescription> described;
  QSet<QString> fileNames;
  QSet<QString> progIds;
  for (const QString& data : DataFolders()) {
    const QDir folder(data + QLatin1Char('/') + QLatin1String(kFolder));
    const QStringList files = folder.entryList({QLatin1Char('*') + QLatin1String(kSuffix)},
                                               QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& fileName : files) {
      if (fileNames.contains(fileName)) {
        continue;
      }
      fileNames.insert(fileName);
      QFile file(folder.filePath(fileName));
      if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
        continue;
      }
      const std::optional<AddInDescription> description = FromKeyFile(file.read(kLargestFile));
      if (description && !progIds.contains(description->progId.toCaseFolded())) {
        progIds.insert(description->progId.toCaseFolded());
        described.append(*description);
      }
    }
  }
  return described;
}

}  // namespace tarvix
