/*
 * Shows help topics in two ways, each starting with a fresh load of the file: in one reused window
 * with a history, or in a pop-up. The window owns a copy of the parsed topics, and its browser
 * looks each page up in that copy through a private URL scheme, so Back and Forward go through
 * topic names, not stored pages. A file that fails to load ends either path at a message box,
 * before any window or pop-up is touched.
 */
#include "HelpViewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "ApplicationInfo.h"
#include "HelpFile.h"
#include "StyleTables.h"
#include "StyledMessageBox.h"
#include "WaylandDesktop.h"
#include "X11Desktop.h"

namespace tarvix {
namespace {

constexpr QSize kViewerSize{520, 420};
// Topics are shown through the browser's own sources, so that it keeps their history.
constexpr char kTopicScheme[] = "tarvix-topic";

// A browser that reads each topic from the help file by its name.
class TopicBrowser : public QTextBrowser {
 public:
  TopicBrowser(const HelpFile* file, QWidget* parent) : QTextBrowser(parent), file_(file) {}

  // Undoes TopicUrl(): topic 700 arrives as the path "700", gets a '#' in front, and TopicOfLink()
  // takes that off again for the lookup. Other resources, such as images, go to Qt's own loader.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::HtmlResource && name.scheme() == QLatin1String(kTopicScheme)) {
      return file_->TopicOfLink(QLatin1Char('#') + name.path());
    }
    return QTextBrowser::loadResource(type, name);
  }

 private:
  const HelpFile* file_;
};

QUrl TopicUrl(const QString& topic) {
  QUrl url;
  url.setScheme(QLatin1String(kTopicScheme));
  url.setPath(topic);
  return url;
}

// The QPointer turns null by itself when the closed window is deleted, so the next ShowContents()
// builds a new viewer.
QPointer<HelpViewer>& openViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

// Every outcome but Unreadable is worded as a wrong format, so callers must rule out Loaded first.
void ReportUnusable(const QString& helpFile, HelpFile::Outcome outcome) {
  const QString reason = outcome == HelpFile::Outcome::Unreadable
                             ? QStringLiteral("The help file %1 cannot be opened.")
                             : QStringLiteral("The help file %1 is not a Tarvix help file.");
  StyledMessageBox box(nullptr, reason.arg(helpFile), NoticeStyle, ApplicationInfo::Title());
  box.ExecWindowsButton();
}

}  // namespace

void HelpViewer::ShowContents(const QString& helpFile, QWidget* over) {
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
    const QRect area = over != nullptr && over->isVisible()
                           ? over->frameGeometry()
                           : QGuiApplication::primaryScreen()->geometry();
    viewer->MoveCentredOn(area);
    viewer->show();
  } else {
    *viewer->file_ = file;
    viewer->ShowTopic(QStringLiteral("contents"));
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
  // Empty when the file lacks the topic, and also when the topic held nothing but link paragraphs.
  if (text.trimmed().isEmpty()) {
    text = QStringLiteral("<p>No help is available for this item.</p>");
  }
  QWhatsThis::showText(globalPosition, text);
}

HelpViewer* HelpViewer::Open() {
  return openViewer();
}

// The header declares file_ before browser_, so the copy already exists when the browser takes its
// raw pointer. Swapping the two members would hand over a null pointer or garbage.
HelpViewer::HelpViewer(const HelpFile& file)
    : file_(std::make_unique<HelpFile>(file)),
      browser_(new TopicBrowser(file_.get(), this)),
      back_(new QPushButton(QStringLiteral("Back"), this)),
      forward_(new QPushButton(QStringLiteral("Forward"), this)) {
  setWindowTitle(QStringLiteral("Tarvix Help"));
  resize(kViewerSize);
  // With Qt's own link handling off, each click goes through FollowLink(), which can refuse it.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
  // Nothing has been visited yet; from here on the browser's history signals switch the buttons.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  // The keys of every help browser.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, browser_, &QTextBrowser::backward);
  }
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this), &QShortcut::activated,
          browser_, &QTextBrowser::forward);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  // Comes after the connections, so the history signals of this first page already reach the
  // buttons.
  ShowTopic(QStringLiteral("contents"));
}

// Defaulted here because deleting file_ needs the complete HelpFile, which the header only
// forward-declares.
HelpViewer::~HelpViewer() = default;

void HelpViewer::MoveCentredOn(const QRect& area) {
  // A Wayland compositor places every window itself and takes no position from a client.
  if (WaylandDesktop::InUse()) {
    return;
  }
  // As the forms do: before the first map an X11 window manager is asked for the frame it will
  // add, and the position Qt takes for the client's is moved in by the frame's top left.
  winId();
  QSize outer = frameGeometry().size();
  QPoint clientOffset;
  // Equal sizes mean that no frame is known yet.
  if (outer == size()) {
    const QMargins frame = X11Desktop::ExpectedFrame(this);
    outer = size().grownBy(frame);
    clientOffset = QPoint(frame.left(), frame.top());
  }
  // For a 1920 by 1080 area at the origin, the centre is (959, 539). A frame of 4 left, right and
  // below and 30 on top makes the 520 by 420 window 528 by 454 outside, so the frame's corner
  // falls on (695, 312) and the client's on (699, 342).
  move(area.center() - QPoint(outer.width() / 2, outer.height() / 2) + clientOffset);
}

QString HelpViewer::CurrentTopic() const {
  return browser_->source().path();
}

void HelpViewer::ShowTopic(const QString& topic) {
  browser_->setSource(TopicUrl(topic), QTextDocument::HtmlResource);
}

void HelpViewer::FollowLink(const QUrl& link) {
  // Only the part after '#' counts. A link to a topic the file lacks does nothing, so the page and
  // the history stay as they are.
  if (!file_->TopicOfLink(QLatin1Char('#') + link.fragment()).isEmpty()) {
    ShowTopic(link.fragment());
  }
}

}  // namespace tarvix
