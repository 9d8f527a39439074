#include "HelpFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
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

TEST(ApplicationInfoTest, VersionIsTheProjects) {
  const VersionNumbers version = ApplicationInfo::Version();
  EXPECT_EQ(version.Major, 1);
  EXPECT_EQ(version.Minor, 1);
  EXPECT_EQ(version.Revision, 0);
}

}  // namespace
}  // namespace tarvix
