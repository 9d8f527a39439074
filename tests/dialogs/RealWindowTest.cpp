#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AboutForm.h"
#include "ClipboardKeeper.h"
#include "CopyForm.h"
#include "Forms.h"
#include "TarvixForm.h"
#include "X11Desktop.h"
#include "XvfbDisplay.h"

namespace tarvix {
namespace {

// Before main, so the test's application connects to it.
const XvfbDisplay display;

// Waits are for the X server, never measurements.
constexpr int kXServerWaitMs = 5000;

struct WindowCase {
  const char* Name;
  void (*Show)();
  QWidget* (*Form)();
  QSize ClientSize;
  bool KeptOutOfTaskBar;

  friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.Name; }
};

class RealWindowTest : public testing::TestWithParam<WindowCase> {
 protected:
  void TearDown() override {
    if (QWidget* form = GetParam().Form()) {
      form->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

void SaveScreenshot(QWidget* window, const QString& name) {
  QDir().mkpath(TARVIX_SCREENSHOT_DIR);
  const QRect frame = window->frameGeometry();
  const QPixmap shot =
      window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  EXPECT_TRUE(shot.save(QStringLiteral(TARVIX_SCREENSHOT_DIR "/%1.png").arg(name)));
}

TEST_P(RealWindowTest, OpensCentredWithItsClientSizeAndIsPhotographed) {
  GetParam().Show();
  QWidget* form = GetParam().Form();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  EXPECT_EQ(form->size(), GetParam().ClientSize);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const QRect frame = form->frameGeometry();
  EXPECT_NEAR(frame.x(), (screen.width() - frame.width()) / 2.0, 0.5);
  EXPECT_NEAR(frame.y(), (screen.height() - frame.height()) / 2.0, 0.5);
  EXPECT_EQ(X11Desktop::IsKeptOutOfTaskBar(form), GetParam().KeptOutOfTaskBar);
  SaveScreenshot(form, GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RealWindowTest,
    testing::Values(
        WindowCase{"Tarvix", Forms::ShowBuilder,
                   [] { return static_cast<QWidget*>(Forms::Builder()); }, QSize(451, 286), true},
        WindowCase{"Copy", Forms::ShowCopy, [] { return static_cast<QWidget*>(Forms::Copy()); },
                   QSize(171, 94), true},
        WindowCase{"About", Forms::ShowAbout, [] { return static_cast<QWidget*>(Forms::About()); },
                   QSize(318, 211), false}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.Name); });

TEST(RealMessageBoxTest, TestShowsTheStyledBoxOverTheBuilder) {
  Forms::ShowBuilder();
  TarvixForm* form = Forms::Builder();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  bool seen = false;
  // The box is modal, so it is inspected and answered from inside its own event loop.
  QTimer::singleShot(0, form, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = QTest::qWaitForWindowExposed(box, kXServerWaitMs);
    SaveScreenshot(box, QStringLiteral("Test"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->defaultButton()->click();
  });
  form->findChild<QPushButton*>(QStringLiteral("TestButton"))->click();
  EXPECT_TRUE(seen);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RealClipboardTest, CopiedTextHoldsTheProcessUntilAnotherProgramTakesTheClipboard) {
  ASSERT_FALSE(X11Desktop::ClipboardManagerRunning());
  ClipboardKeeper::Instance().SetText(QStringLiteral("MsgBox \"Hi\""));
  EXPECT_TRUE(ClipboardKeeper::Instance().HoldsProcess());
  QSignalSpy changed(QApplication::clipboard(), &QClipboard::changed);
  QProcess other;
  other.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", "-quiet"});
  ASSERT_TRUE(other.waitForStarted(kXServerWaitMs));
  other.write("other");
  other.closeWriteChannel();
  EXPECT_TRUE(changed.wait(kXServerWaitMs));
  EXPECT_FALSE(QApplication::clipboard()->ownsClipboard());
  EXPECT_FALSE(ClipboardKeeper::Instance().HoldsProcess());
  other.kill();
  other.waitForFinished(kXServerWaitMs);
}

}  // namespace
}  // namespace tarvix
