// The whole road of the code window: the reference host in this process, with a module in its
// code window, and the real add-in `tarvix --automation`, which the session's bus starts. The
// builder is clicked as a person clicks it, with xdotool on the session's display.
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusMessage>
#include <QPoint>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>
#include <vector>

#include "BusSession.h"
#include "ChildProcess.h"
#include "FormGeometry.h"
#include "HostCodeEditor.h"
#include "HostRoad.h"
#include "HostSessionTest.h"
#include "HostWindow.h"
#include "HostedAddIn.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
const QString kNewStatement =
    QStringLiteral("MsgBox \"Your Dialog Message here.\" , vbCritical , \"Dialog\"");
const QString kNewExclamation =
    QStringLiteral("MsgBox \"Your Dialog Message here.\" , vbExclamation , \"Dialog\"");

// Where the builder's controls lie in its client area, from its form's table (twips): the right
// arrow of the icon's scroll bar, inside "Frame1" at 360, 0, which one click moves one icon on;
// and Copy. The OK button of the confirmation that Copy shows.
QPoint IconRightArrow() {
  const QRect bar = TwipsRect(360 + 180, 960, 1695, 255);
  return {bar.right() - bar.height() / 2, bar.center().y()};
}
QPoint CopyButton() {
  return TwipsRect(300, 3780, 1035, 375).center();
}
QPoint ConfirmationOk() {
  return TwipsRect(840, 900, 975, 435).center();
}

class HostCodeRoadTest : public HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
    qputenv("XDG_DATA_HOME", session_->Session().DataHome().c_str());
    qputenv("XDG_DATA_DIRS", SystemData().toUtf8());
    qunsetenv("WINDIR");
    window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("hostwindow")));
    ASSERT_TRUE(window_->IsServing());
    probe_ = session_->Connect(QStringLiteral("probe"));
    window_->ConnectSavedAddIns();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto* addIn = window_->findChild<HostedAddIn*>();
          return addIn && addIn->IsConnected() && Tarvix() != nullptr;
        },
        kWaitMs));
  }

  void TearDown() override {
    window_.reset();
    HostSessionTest::TearDown();
  }

  QAction* Tarvix() const { return TarvixItem(*window_); }

  HostCodeEditor* Editor() const { return window_->CodeEditor(); }

  /// The module in the code window, with the cursor at `line`, `column` (from 1).
  void ShowModule(const QString& text, int line, int column) const {
    tarvix::ShowModule(*Editor(), text, line, column);
  }

  /// Chooses Tarvix in the Add-Ins menu, until the builder shows and has had the pane's answer.
  std::string ChooseTarvix() {
    Tarvix()->trigger();
    std::string builder;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const std::vector<std::string> windows = session_->Session().VisibleWindows("Tarvix");
          builder = windows.empty() ? std::string() : windows.front();
          return !builder.empty();
        },
        kWaitMs));
    Settle();
    return builder;
  }

  /// Until the add-in has handled what it was sent and the host has answered what it asked: the
  /// add-in asks the pane after the builder shows, and the host answers at once.
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      QTest::qWait(200);
      QDBusMessage get = QDBusMessage::createMethodCall(
          QStringLiteral("TarvixTool.TVXClass"), QStringLiteral("/TarvixTool/TVXClass/1/TVXEvents"),
          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
      get << QStringLiteral("TarvixTool.TVXEvents") << QStringLiteral("TVXMenuLine");
      probe_.call(get, QDBus::BlockWithGui);
    }
  }

  void Click(const std::string& window, QPoint at) const {
    ASSERT_TRUE(session_->Session().Click(window, at.x(), at.y()));
  }

  /// Copy in the builder, until the code window shows `expected` or `settled` passes.
  void Copy(const std::string& builder) {
    Click(builder, CopyButton());
    Settle();
    std::vector<std::string> confirmations;
    if (QTest::qWaitFor(
            [&] {
              confirmations = session_->Session().VisibleWindows("Copy");
              return !confirmations.empty();
            },
            kWaitMs)) {
      Click(confirmations.front(), ConfirmationOk());
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return session_->Session().VisibleWindows("Copy").empty(); }, kWaitMs));
    }
  }

  std::string Clipboard() const {
    return ChildProcess::Run(ProcessRequest({"xclip", "-o", "-selection", "clipboard"})
                                 .WithEnvironment(session_->Session().Variables()))
        .out;
  }

  std::unique_ptr<HostWindow> window_;
  QDBusConnection probe_{QString()};
};

TEST_F(HostCodeRoadTest, TheCallUnderTheCursorIsEditedInPlaceAndCtrlZRestoresIt) {
  ShowModule(kModule, 2, 12);
  const std::string builder = ChooseTarvix();
  ASSERT_FALSE(builder.empty());
  Click(builder, IconRightArrow());  // from Question, where the call opened it, to Exclamation
  Copy(builder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor()->toPlainText() != kModule; }, kWaitMs));
  EXPECT_EQ(Editor()->toPlainText(), QString(kModule).replace(kCall, kExclamationCall))
      << "only the call changed";
  EXPECT_EQ(Editor()->textCursor().selectedText(), kExclamationCall) << "shown selected";
  EXPECT_EQ(Clipboard(), kExclamationCall.toStdString());

  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Editor()->toPlainText(), kModule) << "Ctrl+Z once restores the module";
}

TEST_F(HostCodeRoadTest, TextTypedWhereTheCallStoodIsNeverOverwritten) {
  ShowModule(kModule, 2, 12);
  const std::string builder = ChooseTarvix();
  ASSERT_FALSE(builder.empty());
  // The user types into the call while the builder is open.
  QTextCursor typing(Editor()->document()->findBlockByNumber(1));
  typing.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 17);
  typing.insertText(QStringLiteral("Really "));
  const QString typed = Editor()->toPlainText();
  ASSERT_NE(typed, kModule);
  Click(builder, IconRightArrow());
  Click(builder, CopyButton());
  Settle();
  EXPECT_EQ(Editor()->toPlainText(), typed) << "the typed text stands";
  EXPECT_EQ(Clipboard(), kExclamationCall.toStdString()) << "the statement is on the clipboard";
  EXPECT_EQ(session_->Session().VisibleWindows("Tarvix").size(), 2U)
      << "the builder and its notice";
}

TEST_F(HostCodeRoadTest, OnAnEmptyLineCopyInsertsThereAndASecondCopyReplacesWhatItPut) {
  ShowModule(kModule, 5, 1);
  const std::string builder = ChooseTarvix();
  ASSERT_FALSE(builder.empty());
  Copy(builder);
  const QString inserted = QString(kModule).replace(
      QStringLiteral("End If\n\n"), QStringLiteral("End If\n") + kNewStatement + u'\n');
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor()->toPlainText() != kModule; }, kWaitMs));
  EXPECT_EQ(Editor()->toPlainText(), inserted);

  Click(builder, IconRightArrow());
  Click(builder, IconRightArrow());
  Copy(builder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor()->toPlainText() != inserted; }, kWaitMs));
  EXPECT_EQ(Editor()->toPlainText(), QString(inserted).replace(kNewStatement, kNewExclamation))
      << "the second Copy replaced the first one's statement";
  EXPECT_EQ(Editor()->textCursor().selectedText(), kNewExclamation);
}

}  // namespace
}  // namespace tarvix
