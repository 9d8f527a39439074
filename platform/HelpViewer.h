#pragma once

#include <QWidget>
#include <memory>

class QPoint;
class QTextBrowser;
class QUrl;

namespace tarvix {

class HelpFile;

/// Our stand-in for the Windows help viewer: a modeless window on a help file's contents,
/// and What's This pop-ups for single topics. A missing or unreadable file is reported in a
/// message box.
class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  /// Opens, or raises, the viewer on the contents of `helpFile`.
  static void ShowContents(const QString& helpFile);
  /// Shows topic `topic` of `helpFile` in a What's This pop-up.
  static void ShowTopicPopup(const QString& helpFile, int topic, const QPoint& globalPosition);
  /// The open viewer, or nullptr.
  static HelpViewer* Open();

  ~HelpViewer() override;

 private:
  explicit HelpViewer(const HelpFile& file);
  void FollowLink(const QUrl& link);

  std::unique_ptr<HelpFile> file_;
  QTextBrowser* browser_;
};

}  // namespace tarvix
