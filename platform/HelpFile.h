#pragma once

#include <QMap>
#include <QString>

namespace tarvix {

/// A help file in Tarvix's own format: one HTML file whose topics are `<section id="...">`
/// elements. The id "contents" is the contents topic; the others are topic numbers.
class HelpFile {
 public:
  enum class Outcome {
    Loaded,
    /// The file does not exist or cannot be read.
    Unreadable,
    /// The file holds no contents topic.
    NoContents,
  };

  /// Reads and parses the file at `path`.
  Outcome Load(const QString& path);
  /// Parses help text already read.
  Outcome Parse(const QString& text);

  /// The contents topic's HTML.
  QString Contents() const { return topics_.value(QStringLiteral("contents")); }
  /// The HTML of topic `number`, or an empty text when the file lacks it.
  QString Topic(int number) const { return topics_.value(QString::number(number)); }
  /// The HTML of the topic a link such as "#700" or "#contents" names.
  QString TopicOfLink(const QString& link) const;

 private:
  QMap<QString, QString> topics_;
};

}  // namespace tarvix
