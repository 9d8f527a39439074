#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AboutForm.h"
#include "CentredFormClick.h"
#include "ChildProcess.h"
#include "ClipboardKeeper.h"
#include "CopyForm.h"
#include "FormGeometry.h"
#include "FormHandle.h"
#include "Forms.h"
#include "HelpViewer.h"
#include "StyledMessageBox.h"
#include "TarvixForm.h"
#include "TemporaryFolder.h"
#include "TestBuilder.h"
#include "X11Desktop.h"

namespace tarvix {
namespace {

// Waits are for the X server, never measurements.
constexpr int kXServerWaitMs = 5000;
// How long a process that wrongly ends would take at most to do so.
constexpr int kQuietPeriodMs = 1000;

// What an X tool run to its end printed, trimmed.
QString Tool(const std::vector<std::string>& command) {
  return QString::fromStdString(ChildProcess::Run(ProcessRequest(command), kXServerWaitMs).out)
      .trimmed();
}

// Whether an X tool ran to a successful end in time.
bool Succeeds(const std::vector<std::string>& command) {
  return ChildProcess::Run(ProcessRequest(command), kXServerWaitMs).status == 0;
}

std::string IdOf(const QWidget* window) {
  return std::to_string(window->winId());
}

// Puts `text` on the clipboard as another program. xclip leaves a copy of itself behind to serve
// it, which keeps any output pipe open: its output goes nowhere.
void PutOnClipboard(const std::string& text) {
  ChildProcess::Run(ProcessRequest({"xclip", "-selection", "clipboard", "-i"})
                        .WithInput(text)
                        .WithStreams(Stream::Pipe(), Stream::Null(), Stream::Null()),
                    kXServerWaitMs);
}

struct WindowCase {
  FormHandle Form;
  QSize ClientSize;
  bool KeptOutOfTaskBar;
  /// Asks for no minimise or maximise button and no resizing.
  bool FixedDialog;

  friend void PrintTo(const WindowCase& c, std::ostream* os) { PrintTo(c.Form, os); }
};

class RealWindowTest : public testing::TestWithParam<WindowCase> {
 protected:
  void TearDown() override {
    if (QWidget* form = GetParam().Form.Loaded()) {
      form->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// The numbers of an X11 property of 32-bit cardinals, as xprop prints them.
std::vector<unsigned> CardinalProperty(QWidget* window, const char* property) {
  const QString line = Tool({"xprop", "-id", IdOf(window), property});
  std::vector<unsigned> numbers;
  for (const QString& field : line.section('=', 1).split(',', Qt::SkipEmptyParts)) {
    numbers.push_back(field.trimmed().toUInt(nullptr, 0));
  }
  return numbers;
}

// What a fixed dialog asks of the window manager: a dialog window type, and Motif hints
// without minimise, maximise and resizing.
void ExpectFixedDialogHints(QWidget* window) {
  constexpr unsigned kResize = 0x02, kMinimise = 0x08, kMaximise = 0x10;
  constexpr unsigned kResizeHandles = 0x04, kMinimiseButton = 0x20, kMaximiseButton = 0x40;
  const std::vector<unsigned> motif = CardinalProperty(window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5U);
  EXPECT_EQ(motif[0] & 0x3, 0x3U) << "functions and decorations given";
  EXPECT_EQ(motif[1] & (kResize | kMinimise | kMaximise), 0U) << std::hex << motif[1];
  EXPECT_EQ(motif[2] & (kResizeHandles | kMinimiseButton | kMaximiseButton), 0U)
      << std::hex << motif[2];
  EXPECT_TRUE(Tool({"xprop", "-id", IdOf(window), "_NET_WM_WINDOW_TYPE"})
                  .contains("= _NET_WM_WINDOW_TYPE_DIALOG"));
}

void SaveScreenshot(QWidget* window, const QString& name) {
  QDir().mkpath(TARVIX_SCREENSHOT_DIR);
  const QRect frame = window->frameGeometry();
  const QPixmap shot =
      window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  EXPECT_TRUE(shot.save(QStringLiteral(TARVIX_SCREENSHOT_DIR "/%1.png").arg(name)));
}

TEST_P(RealWindowTest, OpensCentredWithItsClientSizeAndIsPhotographed) {
  QWidget* form = GetParam().Form.ShowAndGet();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  EXPECT_EQ(form->size(), GetParam().ClientSize);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const QRect frame = form->frameGeometry();
  EXPECT_NEAR(frame.x(), (screen.width() - frame.width()) / 2.0, 0.5);
  EXPECT_NEAR(frame.y(), (screen.height() - frame.height()) / 2.0, 0.5);
  EXPECT_EQ(X11Desktop::IsKeptOutOfTaskBar(form), GetParam().KeptOutOfTaskBar);
  if (GetParam().FixedDialog) {
    ExpectFixedDialogHints(form);
  }
  SaveScreenshot(form, GetParam().Form.Name);
}

INSTANTIATE_TEST_SUITE_P(Forms, RealWindowTest,
                         testing::Values(WindowCase{kBuilderForm, QSize(451, 286), true, true},
                                         WindowCase{kCopyForm, QSize(171, 94), true, true},
                                         WindowCase{kAboutForm, QSize(318, 211), false, false}),
                         FormCaseName<WindowCase>);

class ForeignDestroyTest : public testing::TestWithParam<FormHandle> {};

TEST_P(ForeignDestroyTest, AWindowDestroyedByAnotherProgramUnloadsItsForm) {
  QWidget* form = GetParam().ShowAndGet();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  // xdotool's windowclose is a plain DestroyWindow from another client.
  ASSERT_TRUE(Succeeds({"xdotool", "windowclose", IdOf(form)}));
  EXPECT_TRUE(QTest::qWaitFor([this] { return GetParam().Loaded() == nullptr; }, kXServerWaitMs));
  // The next show request loads the form afresh, on a window of its own.
  QWidget* again = GetParam().ShowAndGet();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(again, kXServerWaitMs));
  again->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Forms, ForeignDestroyTest,
                         testing::Values(kBuilderForm, kCopyForm, kAboutForm),
                         [](const testing::TestParamInfo<FormHandle>& info) {
                           return std::string(info.param.Name);
                         });

TEST(RealMessageBoxTest, TestShowsTheStyledBoxOverTheBuilder) {
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  bool seen = false;
  // The box is modal, so it is inspected and answered from inside its own event loop.
  QTimer::singleShot(0, form, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = QTest::qWaitForWindowExposed(box, kXServerWaitMs);
    SaveScreenshot(box, QStringLiteral("Test"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ExpectFixedDialogHints(box);
    box->defaultButton()->click();
  });
  form->findChild<QPushButton*>(QStringLiteral("TestButton"))->click();
  EXPECT_TRUE(seen);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RealFocusTest, TheFocusedIconScrollBarLooksFocusedOnScreen) {
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form, kXServerWaitMs));
  auto* bar = form->findChild<QWidget*>(QStringLiteral("IconSelection"));
  const auto barOnScreen = [bar] {
    const QRect area(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return bar->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  };
  QTest::qWait(0);
  const QImage unfocused = barOnScreen();
  QTest::keyClick(form->findChild<QWidget*>(QStringLiteral("MsgBoxTxt")), Qt::Key_Backtab);
  ASSERT_TRUE(bar->hasFocus());
  ASSERT_TRUE(QTest::qWaitFor([&] { return barOnScreen() != unfocused; }, kXServerWaitMs));
  SaveScreenshot(form, QStringLiteral("Tarvix-IconSelectionFocused"));
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RealKeptCodeTest, ABoxOfKeptCodeLooksReadOnlyOnScreenAndIsPhotographed) {
  TestBuilder().Show({std::nullopt, R"(MsgBox "File " & sName & " is open.", vbQuestion, sTitle)"});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  auto* message = form->findChild<QPlainTextEdit*>(QStringLiteral("MsgBoxTxt"));
  ASSERT_TRUE(message->isReadOnly());
  // Near the lower right corner of each box, where no text reaches.
  const auto background = [](QWidget* box) {
    const QPoint corner = box->mapToGlobal(QPoint(box->width() - 6, box->height() - 6));
    return box->screen()->grabWindow(0, corner.x(), corner.y(), 1, 1).toImage().pixel(0, 0);
  };
  auto* helpFile = form->findChild<QWidget*>(QStringLiteral("FilePath"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return background(message) != background(helpFile); }, kXServerWaitMs));
  SaveScreenshot(form, QStringLiteral("Tarvix-KeptMessage"));
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RealHelpViewerTest, TheViewerOpensCentredOnTheBuilderAndIsPhotographed) {
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  form->move(form->pos() - QPoint(150, 100));
  ASSERT_TRUE(
      QTest::qWaitFor([form] { return form->frameGeometry().left() < 200; }, kXServerWaitMs));
  // What the Help button asks for, with the help file of the source tree.
  HelpViewer::ShowContents(TARVIX_HELP_FILE, form);
  HelpViewer* viewer = HelpViewer::Open();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, kXServerWaitMs));
  const QPoint offset = viewer->frameGeometry().center() - form->frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
  SaveScreenshot(viewer, QStringLiteral("HelpViewer"));
  viewer->close();
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RealMessageBoxTest, AnUntitledBoxHasAnEmptyCaption) {
  StyledMessageBox box(nullptr, QStringLiteral("Message"), 0, QString());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, kXServerWaitMs));
  const ProcessResult xprop = ChildProcess::Run(
      ProcessRequest({"xprop", "-id", IdOf(&box), "_NET_WM_NAME", "WM_NAME"}), kXServerWaitMs);
  ASSERT_EQ(xprop.status, 0);
  QStringList properties;
  for (const QString& line : QString::fromStdString(xprop.out).split('\n')) {
    properties << line.trimmed();
  }
  // xprop shows an empty value as nothing after the equals sign.
  EXPECT_TRUE(properties.contains("_NET_WM_NAME(UTF8_STRING) ="))
      << properties.join('|').toStdString();
  EXPECT_TRUE(properties.contains("WM_NAME(STRING) =")) << properties.join('|').toStdString();
  box.close();
}

TEST(RealClipboardTest, CopiedTextHoldsTheProcessUntilAnotherProgramTakesTheClipboard) {
  ASSERT_FALSE(X11Desktop::ClipboardManagerRunning());
  ClipboardKeeper::Instance().SetText(QStringLiteral("MsgBox \"Hi\""));
  EXPECT_TRUE(ClipboardKeeper::Instance().HoldsProcess());
  QSignalSpy changed(QApplication::clipboard(), &QClipboard::changed);
  // In the foreground, so that the other owner goes with the test.
  const TemporaryFolder folder;
  const std::filesystem::path text = folder.Path() / "other";
  std::ofstream(text) << "other";
  ChildProcess other;
  ASSERT_TRUE(other.Start(
      ProcessRequest({"xclip", "-selection", "clipboard", "-i", "-quiet", text.string()})
          .WithStreams(Stream::Null(), Stream::Null(), Stream::Null())));
  EXPECT_TRUE(changed.wait(kXServerWaitMs));
  EXPECT_FALSE(QApplication::clipboard()->ownsClipboard());
  EXPECT_FALSE(ClipboardKeeper::Instance().HoldsProcess());
  other.Terminate();
}

// A clipboard manager of our own, which confirms hand-overs or never answers them.
class FakeClipboardManager {
 public:
  explicit FakeClipboardManager(const char* mode) {
    EXPECT_TRUE(
        process_.Start(ProcessRequest({TARVIX_FAKE_CLIPBOARD_MANAGER, mode})
                           .WithStreams(Stream::Null(), Stream::Pipe(), Stream::Inherit())));
    EXPECT_EQ(process_.ReadLine(kXServerWaitMs).value_or(std::string()), "ready");
  }

  /// Waits for the manager to be asked to take a clipboard over, serving this process's
  /// clipboard meanwhile, which the manager asks for the texts.
  bool Asked() {
    return QTest::qWaitFor([this] { return process_.ReadLine(10) == "asked"; }, kXServerWaitMs);
  }

 private:
  ChildProcess process_;
};

void TakeClipboardElsewhere() {
  QSignalSpy changed(QApplication::clipboard(), &QClipboard::changed);
  PutOnClipboard("other");
  EXPECT_TRUE(changed.wait(kXServerWaitMs));
}

TEST(RealClipboardTest, AManagerThatNeverConfirmsTheHandOverLeavesTheTextHeld) {
  FakeClipboardManager manager("silent");
  ASSERT_TRUE(X11Desktop::ClipboardManagerRunning());
  ClipboardKeeper::Instance().SetText(QStringLiteral("MsgBox \"Kept\""));
  EXPECT_TRUE(ClipboardKeeper::Instance().HoldsProcess());
  // What the event loop says when the builder's last window has closed.
  emit qApp->lastWindowClosed();
  EXPECT_TRUE(manager.Asked());
  QCoreApplication::processEvents();
  EXPECT_TRUE(ClipboardKeeper::Instance().HoldsProcess());
  TakeClipboardElsewhere();
  EXPECT_FALSE(ClipboardKeeper::Instance().HoldsProcess());
}

TEST(RealClipboardTest, AManagerThatConfirmsTheHandOverLetsTheProcessGo) {
  FakeClipboardManager manager("confirm");
  ClipboardKeeper::Instance().SetText(QStringLiteral("MsgBox \"Given\""));
  EXPECT_TRUE(ClipboardKeeper::Instance().HoldsProcess());
  emit qApp->lastWindowClosed();
  EXPECT_TRUE(manager.Asked());
  EXPECT_TRUE(
      QTest::qWaitFor([] { return !ClipboardKeeper::Instance().HoldsProcess(); }, kXServerWaitMs));
  TakeClipboardElsewhere();
}

#ifdef TARVIX_WITH_WINDOW_MANAGER
// Out of the task bar, a minimised builder could not be brought back but by a show request.
TEST(WindowManagerTest, AShowRequestRestoresAndActivatesAMinimisedBuilder) {
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  ASSERT_TRUE(Succeeds({"xdotool", "windowminimize", "--sync", IdOf(form)}));
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->isMinimized(); }, kXServerWaitMs));
  TestBuilder().Show({});
  EXPECT_TRUE(QTest::qWaitForWindowActive(form, kXServerWaitMs));
  EXPECT_FALSE(form->isMinimized());
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
#endif

// Clicks land where the forms are without a window manager's frame.
#ifndef TARVIX_WITH_WINDOW_MANAGER
// Drives the real executable with the X tools, as a user would with the mouse.
class BuilderProcessTest : public testing::Test {
 protected:
  // Starts `tarvix --builder` as a user would.
  ChildProcess& StartBuilder() {
    // A sanitizer build reports what libdbus keeps at exit; that is not ours to fix.
    const std::filesystem::path suppressions = folder_.Path() / "lsan-suppressions";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    // Every start registers the add-in in VB.INI; keep that out of the user's own.
    const std::filesystem::path windows = folder_.Path() / "windows";
    std::filesystem::create_directory(windows);
    EXPECT_TRUE(builder_.Start(
        ProcessRequest({TARVIX_EXECUTABLE, "--builder"})
            .WithEnvironment(Environment::Current()
                                 .Set("LSAN_OPTIONS", "suppressions=" + suppressions.string())
                                 .Set("WINDIR", windows.string()))
            .PassingOutputOn()));
    return builder_;
  }

  static void WaitForWindow(const char* title) {
    EXPECT_TRUE(Succeeds({"xdotool", "search", "--sync", "--onlyvisible", "--name", title}))
        << title;
  }

  void TearDown() override { builder_.Terminate(kXServerWaitMs); }

 private:
  TemporaryFolder folder_;
  ChildProcess builder_;
};

TEST_F(BuilderProcessTest, OutlivesItsWindowsUntilAnotherProgramTakesTheCopiedStatement) {
  ChildProcess& builder = StartBuilder();
  WaitForWindow("^Tarvix$");
  ClickInCentredForm({6765, 4290}, {300, 3780, 1035, 375});  // CopyButton
  WaitForWindow("^Copy$");
  EXPECT_EQ(Tool({"xclip", "-selection", "clipboard", "-o"}),
            R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")");
  ClickInCentredForm({2565, 1410}, {840, 900, 975, 435});     // the confirmation's OK
  ClickInCentredForm({6765, 4290}, {2820, 3780, 1035, 375});  // CloseButton
  EXPECT_TRUE(QTest::qWaitFor(
      [] {
        return Tool({"xdotool", "search", "--onlyvisible", "--name", "."}).isEmpty();
      },
      kXServerWaitMs));
  // Ending here would lose the statement: nothing else holds it.
  EXPECT_FALSE(builder.WaitForExit(kQuietPeriodMs));
  PutOnClipboard("other");
  EXPECT_TRUE(builder.WaitForExit(kXServerWaitMs));
  EXPECT_TRUE(builder.ExitedNormally());
  EXPECT_EQ(builder.ExitCode(), 0);
}

TEST_F(BuilderProcessTest, ABuilderWindowDestroyedByAnotherProgramEndsTheProcessAsItsCloseBoxDoes) {
  ChildProcess& builder = StartBuilder();
  WaitForWindow("^Tarvix$");
  Tool({"xdotool", "search", "--onlyvisible", "--name", "^Tarvix$", "windowclose"});
  EXPECT_TRUE(builder.WaitForExit(kXServerWaitMs));
  EXPECT_TRUE(builder.ExitedNormally());
  EXPECT_EQ(builder.ExitCode(), 0);
}

TEST_F(BuilderProcessTest, ADestroyedBuilderWindowLeavesTheCopiedStatementHeld) {
  ChildProcess& builder = StartBuilder();
  WaitForWindow("^Tarvix$");
  ClickInCentredForm({6765, 4290}, {300, 3780, 1035, 375});  // CopyButton
  WaitForWindow("^Copy$");
  ClickInCentredForm({2565, 1410}, {840, 900, 975, 435});  // the confirmation's OK
  Tool({"xdotool", "search", "--onlyvisible", "--name", "^Tarvix$", "windowclose"});
  EXPECT_FALSE(builder.WaitForExit(kQuietPeriodMs));
  EXPECT_TRUE(Tool({"xdotool", "search", "--onlyvisible", "--name", "."}).isEmpty());
  PutOnClipboard("other");
  EXPECT_TRUE(builder.WaitForExit(kXServerWaitMs));
  EXPECT_EQ(builder.ExitCode(), 0);
}
#endif

}  // namespace
}  // namespace tarvix
