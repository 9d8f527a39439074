#include "HelpViewer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "ApplicationInfo.h"
#include "HelpFile.h"
#include "StyleTables.h"
#include "StyledMessageBox.h"

namespace tarvix {
namespace {

constexpr QSize kViewerSize{520, 420};

QPointer<HelpViewer>& openViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

void ReportUnusable(const QString& helpFile, HelpFile::Outcome outcome) {
  const QString reason = outcome == HelpFile::Outcome::Unreadable
                             ? QStringLiteral("The help file %1 cannot be opened.")
                             : QStringLiteral("The help file %1 is not a Tarvix help file.");
  StyledMessageBox box(nullptr, reason.arg(helpFile), NoticeStyle, ApplicationInfo::Title());
  box.ExecWindowsButton();
}

}  // namespace

void HelpViewer::ShowContents(const QString& helpFile) {
  HelpFile file;
  const HelpFile::Outcome outcome = file.Load(helpFile);
  if (outcome != HelpFile::Outcome::Loaded) {
    ReportUnusable(helpFile, outcome);
    return;
  }
  QPointer<HelpViewer>& viewer = openViewer();
  if (viewer == nullptr) {
    viewer = new HelpViewer(file);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
  } else {
    *viewer->file_ = file;
    viewer->browser_->setHtml(file.Contents());
  }
  viewer->raise();
  viewer->activateWindow();
}

void HelpViewer::ShowTopicPopup(const QString& helpFile, int topic, const QPoint& globalPosition) {
  HelpFile file;
  const HelpFile::Outcome outcome = file.Load(helpFile);
  if (outcome != HelpFile::Outcome::Loaded) {
    ReportUnusable(helpFile, outcome);
    return;
  }
  // A pop-up cannot follow links, so paragraphs that are only a link are left out.
  static const QRegularExpression linkOnly(
      QStringLiteral(R"re(<p>\s*<a\s[^>]*>[^<]*</a>\s*</p>)re"));
  QString text = file.Topic(topic).remove(linkOnly);
  if (text.trimmed().isEmpty()) {
    text = QStringLiteral("<p>No help is available for this item.</p>");
  }
  QWhatsThis::showText(globalPosition, text);
}

HelpViewer* HelpViewer::Open() {
  return openViewer();
}

HelpViewer::HelpViewer(const HelpFile& file)
    : file_(std::make_unique<HelpFile>(file)), browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Tarvix Help"));
  resize(kViewerSize);
  browser_->setOpenLinks(false);
  browser_->setHtml(file.Contents());
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::FollowLink(const QUrl& link) {
  const QString topic = file_->TopicOfLink(QLatin1Char('#') + link.fragment());
  if (!topic.isEmpty()) {
    browser_->setHtml(topic);
  }
}

}  // namespace tarvix
