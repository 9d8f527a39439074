/*
 * Checks the help from its file to its window. The first tests parse or load a help file and look
 * topics up by number or link. The viewer tests then open the window through a static call, fetch
 * it with Open() and check its modality, place and history. Those that close a viewer and go on to
 * open another flush pending deletions in between, because the test body runs no event loop of its
 * own.
 */
#include "HelpFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "ApplicationInfo.h"
#include "HelpViewer.h"

namespace tarvix {
namespace {

TEST(HelpFileTest, ReadsTopicsByNumberAndTheContents) {
  HelpFile file;
  ASSERT_EQ(file.Parse(R"(<section id="contents"><p>All</p></section>
      <section id="100" class="x"><p>Icon</p></section>)"),
            HelpFile::Outcome::Loaded);
  EXPECT_EQ(file.Contents(), "<p>All</p>");
  EXPECT_EQ(file.Topic(100), "<p>Icon</p>");
  EXPECT_EQ(file.TopicOfLink("#100"), "<p>Icon</p>");
  // An unknown number gives an empty string. Qt treats null and empty strings as equal here, so
  // the check accepts either.
  EXPECT_EQ(file.Topic(200), QString());
}

TEST(HelpFileTest, ReportsAMissingFileAndAFileWithoutContents) {
  QTemporaryDir folder;
  HelpFile file;
  EXPECT_EQ(file.Load(folder.filePath("missing.hlp")), HelpFile::Outcome::Unreadable);
  EXPECT_EQ(file.Parse("<p>not ours</p>"), HelpFile::Outcome::NoContents);
}

TEST(HelpFileTest, TheShippedFileHasEveryTopicTheBuilderUses) {
  HelpFile file;
  ASSERT_EQ(file.Load(TARVIX_HELP_FILE), HelpFile::Outcome::Loaded);
  EXPECT_FALSE(file.Contents().isEmpty());
  // A number used for a topic in the program belongs in this list too, or its absence from the
  // shipped file goes unnoticed.
  for (int topic : {100, 200, 300, 400, 500, 600, 700, 800, 999, 1010, 1020}) {
    EXPECT_FALSE(file.Topic(topic).isEmpty()) << topic;
  }
}

TEST(HelpViewerTest, AMissingFileIsReportedInAMessageBoxAndNoViewerOpens) {
  QTemporaryDir folder;
  const QString missing = folder.filePath("tarvixtl.hlp");
  QString reported;
  // The report is modal, so it is read and answered from inside its own event loop.
  QTimer::singleShot(0, qApp, [&reported] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      reported = box->text();
      box->buttons().front()->click();
    }
  });
  HelpViewer::ShowContents(missing);
  EXPECT_EQ(reported, QString("The help file %1 cannot be opened.").arg(missing));
  EXPECT_EQ(HelpViewer::Open(), nullptr);
}

TEST(HelpViewerTest, OpensModelessOnTheContents) {
  HelpViewer::ShowContents(TARVIX_HELP_FILE);
  HelpViewer* viewer = HelpViewer::Open();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowModality(), Qt::NonModal);
  viewer->close();
}

TEST(HelpViewerTest, OpensCentredOnTheWindowItIsOpenedOverElseOnTheScreen) {
  QWidget builder;
  builder.setGeometry(40, 50, 451, 286);
  builder.show();
  // The window system shows windows asynchronously, so the frame geometry compared below is read
  // only after the window is up.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&builder));
  // Centres are whole pixels, so odd and even sizes may differ by one on each axis.
  HelpViewer::ShowContents(TARVIX_HELP_FILE, &builder);
  HelpViewer* viewer = HelpViewer::Open();
  ASSERT_NE(viewer, nullptr);
  // The Manhattan length adds the distances on both axes, so one pixel on each makes 2.
  EXPECT_LE((viewer->frameGeometry().center() - builder.frameGeometry().center()).manhattanLength(),
            2);
  viewer->close();
  // Delivers deletions put off with deleteLater, which otherwise wait for an event loop, so that a
  // viewer closed that way is gone before the next one opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  HelpViewer::ShowContents(TARVIX_HELP_FILE);
  viewer = HelpViewer::Open();
  ASSERT_NE(viewer, nullptr);
  EXPECT_LE(
      (viewer->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center())
          .manhattanLength(),
      2);
  viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HelpViewerTest, GoesBackAndForwardThroughTheTopicsShown) {
  HelpViewer::ShowContents(TARVIX_HELP_FILE);
  HelpViewer* viewer = HelpViewer::Open();
  ASSERT_NE(viewer, nullptr);
  viewer->activateWindow();
  // Key presses depend on keyboard focus, which the browser can only hold in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
  auto* browser = viewer->findChild<QTextBrowser*>();
  browser->setFocus();
  // Tab picks the first link, "The message", and Enter follows it.
  QTest::keyClick(browser, Qt::Key_Tab);
  QTest::keyClick(browser, Qt::Key_Return);
  ASSERT_EQ(viewer->CurrentTopic(), "600");
  QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(viewer->CurrentTopic(), "contents");
  QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(viewer->CurrentTopic(), "600");
  // Backspace goes back like Alt+Left. It also leaves topic 600 ahead in the history, which the
  // click on Forward below needs, since a disabled button ignores clicks.
  QTest::keyClick(browser, Qt::Key_Backspace);
  EXPECT_EQ(viewer->CurrentTopic(), "contents");
  QPushButton* forward = nullptr;
  QPushButton* back = nullptr;
  // Any button not labelled Forward is taken for Back, so this holds only while the viewer has
  // just these two buttons.
  for (QPushButton* button : viewer->findChildren<QPushButton*>()) {
    (button->text() == "Forward" ? forward : back) = button;
  }
  ASSERT_NE(forward, nullptr);
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(forward, Qt::LeftButton);
  EXPECT_EQ(viewer->CurrentTopic(), "600");
  // Topic 600 is the newest entry and the contents the oldest, so each end of the history disables
  // the button that would lead past it.
  EXPECT_FALSE(forward->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(viewer->CurrentTopic(), "contents");
  EXPECT_FALSE(back->isEnabled());
  viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ApplicationInfoTest, VersionIsTheProjects) {
  // These numbers are fixed here and have to change along with the project's version.
  const VersionNumbers version = ApplicationInfo::Version();
  EXPECT_EQ(version.Major, 1);
  EXPECT_EQ(version.Minor, 1);
  EXPECT_EQ(version.Revision, 0);
}

}  // namespace
}  // namespace tarvix
