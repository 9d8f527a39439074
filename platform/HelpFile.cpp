/*
 * Turns help text into a map from section id to inner HTML, which the lookups then read. Both ways
 * of filling it clear the map first, so a failed load leaves no topics.
 */
#include "HelpFile.h"

#include <QFile>
#include <QRegularExpression>

namespace tarvix {

HelpFile::Outcome HelpFile::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    topics_.clear();
    return Outcome::Unreadable;
  }
  return Parse(QString::fromUtf8(file.readAll()));
}

HelpFile::Outcome HelpFile::Parse(const QString& text) {
  // The id must directly follow the tag name, in double quotes. The lazy body ends at the first
  // closing tag, so sections cannot nest.
  static const QRegularExpression section(
      QStringLiteral(R"re(<section\s+id="([^"]+)"[^>]*>(.*?)</section>)re"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  topics_.clear();
  for (const QRegularExpressionMatch& match : section.globalMatch(text)) {
    // A repeated id keeps its last section.
    topics_.insert(match.captured(1).trimmed(), match.captured(2));
  }
  return topics_.contains(QStringLiteral("contents")) ? Outcome::Loaded : Outcome::NoContents;
}

QString HelpFile::TopicOfLink(const QString& link) const {
  QString id = link;
  if (id.startsWith(QLatin1Char('#'))) {
    id.remove(0, 1);
  }
  return topics_.value(id);
}

}  // namespace tarvix
