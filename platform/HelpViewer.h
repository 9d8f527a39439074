#pragma once

#include <QWidget>
#include <memory>

class QPoint;
class QRect;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace tarvix {

class HelpFile;

/// Our stand-in for the Windows help viewer: a modeless window on a help file's contents, with
/// Back and Forward through the topics shown, and What's This pop-ups for single topics. A
/// missing or unreadable file is reported in a message box.
class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  /// Opens, or raises, the viewer on the contents of `helpFile`. A viewer it opens is centred
  /// on `over`, when given and visible, else on the screen.
  static void ShowContents(const QString& helpFile, QWidget* over = nullptr);
  /// Shows topic `topic` of `helpFile` in a What's This pop-up.
  static void ShowTopicPopup(const QString& helpFile, int topic, const QPoint& globalPosition);
  /// The open viewer, or nullptr.
  static HelpViewer* Open();

  ~HelpViewer() override;

  /// The topic shown: "contents" or a topic number.
  QString CurrentTopic() const;

 private:
  explicit HelpViewer(const HelpFile& file);
  void FollowLink(const QUrl& link);
  void ShowTopic(const QString& topic);
  void MoveCentredOn(const QRect& area);

  std::unique_ptr<HelpFile> file_;
  QTextBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
};

}  // namespace tarvix
