/*
 * Turns a list of fields into one line of text and back, escaping separators and line ends inside
 * fields so that neither can be taken for a real one.
 */
#include "BridgeLine.h"

#include <QString>

namespace tarvix {
namespace {

constexpr QChar kEscape = QLatin1Char('\\');
constexpr QChar kSeparator = QLatin1Char('\t');

QString Escaped(QString field) {
  // The backslash goes first; done later, it would double the backslashes that the other two
  // replacements put in.
  return field.replace(kEscape, QLatin1String("\\\\"))
      .replace(kSeparator, QLatin1String("\\t"))
      .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString Unescaped(const QString& field) {
  if (!field.contains(kEscape)) {
    return field;
  }
  QString plain;
  plain.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // The pair is consumed together, so \\t gives a backslash and a plain t, not a tab.
    if (field[i] == kEscape && i + 1 < field.size()) {
      const QChar next = field[++i];
      plain.append(next == QLatin1Char('t')   ? kSeparator
                   : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                                              : next);
    } else {
      plain.append(field[i]);
    }
  }
  return plain;
}

}  // namespace

QByteArray BridgeLine::Encode(const QStringList& fields) {
  QStringList escaped;
  escaped.reserve(fields.size());
  for (const QString& field : fields) {
    escaped.append(Escaped(field));
  }
  return escaped.join(kSeparator).toUtf8() + '\n';
}

QStringList BridgeLine::Decode(QByteArrayView line) {
  // Splitting comes before unescaping, while a tab inside a field is still written \t and cannot
  // part it.
  QStringList fields = QString::fromUtf8(line).split(kSeparator);
  for (QString& field : fields) {
    field = Unescaped(field);
  }
  return fields;
}

}  // namespace tarvix
