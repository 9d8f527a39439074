/*
 * Runs the reference host's window in the test process against a private bus session and checks
 * how its Add-Ins menu and manager list behave with the real add-in. Each test starts from a
 * VB.INI that marks the add-in "1", and some replace or remove that file before the manager is
 * opened. Switching a box in the list sends a request whose effect shows up later, as a menu item
 * that comes or goes and a value in VB.INI. The tests therefore poll for these signs, and let one
 * switch be answered before they make the next.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "AddInManager.h"
#include "BusSession.h"
#include "HostSessionTest.h"
#include "HostWindow.h"
#include "HostedAddIn.h"

namespace tarvix {
namespace {

// The longest a wait may last, not a fixed delay: qWaitFor runs the event loop and returns as soon
// as its condition holds.
constexpr int kWaitMs = 20000;
// The add-in's row in the manager: name, comment, identifier, from its description file.
const QStringList kTarvixRow{
    QStringLiteral("Tarvix"),
    QStringLiteral("Write a Basic MsgBox statement by choosing the icon, buttons and title"),
    QStringLiteral("TarvixTool.TVXClass")};

// The reference host in this process, on a private session whose bus starts the add-in from the
// service file, with VB.INI in the session's folder for both sides.
class HostWindowTest : public HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so without this check the code
    // below would go on to use a session that may be null or not up.
    if (HasFatalFailure()) {
      return;
    }
    // The environment is set before the window is built, so that paths taken from it lead to the
    // session's folders and not to the user's own.
    qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
    qunsetenv("WINDIR");
    UseTheSessionsDataFolders();
    window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("hostwindow")));
    ASSERT_TRUE(window_->IsServing());
  }

  // Separate from SetUp because SystemData() can change during a test: after AsAFreshUser the
  // variables must be set again before the next window is built.
  void UseTheSessionsDataFolders() {
    qputenv("XDG_DATA_HOME", session_->Session().DataHome().c_str());
    qputenv("XDG_DATA_DIRS", SystemData().toUtf8());
  }

  // The window goes first, because it works on a connection to the bus of the session that the
  // base class then ends.
  void TearDown() override {
    window_.reset();
    HostSessionTest::TearDown();
  }

  QMenu* AddInsMenu() const { return window_->menuBar()->actions().value(0)->menu(); }
  // Gives null when no item has the caption. The tests use this both ways: an item found means the
  // add-in has added it, null that it is gone.
  QAction* Item(const QString& caption) const {
    for (QAction* action : AddInsMenu()->actions()) {
      if (action->text() == caption) {
        return action;
      }
    }
    return nullptr;
  }

  // False also while the window has no hosted add-in at all, so it can be polled from the start.
  bool Connected() const {
    const auto* addIn = window_->findChild<HostedAddIn*>();
    return addIn && addIn->IsConnected();
  }

  /// Chooses "Add-In Manager..." and gives its list.
  QTreeView* OpenManager() {
    // The manager's item is found by its place, first in the menu. The dialog is looked up as soon
    // as trigger() returns, with no wait.
    AddInsMenu()->actions().value(0)->trigger();
    auto* manager = window_->findChild<AddInManager*>();
    return manager ? manager->findChild<QTreeView*>() : nullptr;
  }

  /// The row's texts, as the manager shows them: name, comment, identifier.
  static QStringList Row(const QTreeView* list, int row) {
    const QAbstractItemModel* rows = list->model();
    return {rows->index(row, 0).data().toString(), rows->index(row, 1).data().toString(),
            rows->index(row, 2).data().toString()};
  }

  static Qt::CheckState Checked(const QTreeView* list, int row) {
    return list->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>();
  }

  /// Checks or unchecks the row's box, as a click on it does.
  static void Check(QTreeView* list, int row, Qt::CheckState state) {
    // Goes through the model with the check state role, so it needs neither a visible list nor a
    // mouse position.
    list->model()->setData(list->model()->index(row, 0), state, Qt::CheckStateRole);
  }

  /// Until a switch has been answered and the row can be switched again.
  static bool Answered(const QTreeView* list, int row) {
    // A row is disabled while its switch is under way, so the enabled flag coming back marks the
    // end. Gives false if that takes longer than kWaitMs.
    return QTest::qWaitFor(
        [&] { return list->model()->flags(list->model()->index(row, 0)) & Qt::ItemIsEnabled; },
        kWaitMs);
  }

  std::unique_ptr<HostWindow> window_;
};

TEST_F(HostWindowTest, ConnectsTheSavedAddInsAndTheirItemsOpenTheBuilder) {
  EXPECT_EQ(AddInsMenu()->actions().value(0)->text(), QStringLiteral("Add-In &Manager..."));
  window_->ConnectSavedAddIns();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Connected(); }, kWaitMs));
  ASSERT_NE(Item(QStringLiteral("Tarvix")), nullptr);

  Item(QStringLiteral("Tarvix"))->trigger();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return session_->Session().VisibleWindows("Tarvix").size() == 1; }, kWaitMs));
}

TEST_F(HostWindowTest, TheManagerListsVbIniAndItsBoxesSwitchTheAddInAndTheValue) {
  // ConnectSavedAddIns is not called here, which is why the box starts unchecked although VB.INI
  // says 1.
  QTreeView* list = OpenManager();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(Row(list, 0), kTarvixRow) << "named and described as its description file says";
  EXPECT_EQ(Checked(list, 0), Qt::Unchecked) << "listed, not yet connected";

  Check(list, 0, Qt::Checked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  ASSERT_TRUE(Answered(list, 0));
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1"));

  Check(list, 0, Qt::Unchecked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) == nullptr; }, kWaitMs));
  // Polled apart from the menu item, as the item's removal does not show that the value has been
  // written.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ini().contains("TarvixTool.TVXClass=0"); }, kWaitMs));
  EXPECT_EQ(Checked(list, 0), Qt::Unchecked);
}

TEST_F(HostWindowTest, AFreshUserFindsTheInstalledAddInListedByNameWithoutAFirstStart) {
  // The first window must be gone before its VB.INI and description are removed, and the new one
  // starts only after the data folders are set again.
  window_.reset();
  AsAFreshUser();
  UseTheSessionsDataFolders();
  window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("freshwindow")));
  window_->ConnectSavedAddIns();
  EXPECT_EQ(Ini(), "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n") << "registered at the start";

  QTreeView* list = OpenManager();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(Row(list, 0), kTarvixRow);
  EXPECT_EQ(Checked(list, 0), Qt::Unchecked);
  Check(list, 0, Qt::Checked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  EXPECT_TRUE(Answered(list, 0));
}

TEST_F(HostWindowTest, TheManagerIsWorkedByKeysAloneSpaceSwitchingTheFocusedAddIn) {
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write("[Add-Ins32]\r\nTarvixTest.Other=0\r\nTarvixTool.TVXClass=0\r\n");
  // Closing writes out what QFile still buffers, so the manager reads the whole file.
  ini.close();
  QTreeView* list = OpenManager();
  ASSERT_NE(list, nullptr);
  auto* manager = window_->findChild<AddInManager*>();
  EXPECT_EQ(manager->focusWidget(), list) << "Space works from the first key on";
  EXPECT_EQ(list->currentIndex().row(), 0);

  // Down to the add-in, in the comment's column, where the view itself has no check box to switch.
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex().row(), 1);
  list->setCurrentIndex(list->model()->index(1, 1));
  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  ASSERT_TRUE(Answered(list, 1));
  EXPECT_EQ(Checked(list, 1), Qt::Checked);
  EXPECT_EQ(Checked(list, 0), Qt::Unchecked) << "only the focused add-in";

  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) == nullptr; }, kWaitMs));
  // The item can vanish before the switch is answered, so the row is awaited before its box is
  // read.
  ASSERT_TRUE(Answered(list, 1));
  EXPECT_EQ(Checked(list, 1), Qt::Unchecked);

  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QTreeView* opened = OpenManager();
    ASSERT_NE(opened, nullptr);
    auto* open = window_->findChild<AddInManager*>();
    ASSERT_TRUE(open->isVisible());
    QTest::keyClick(opened, key);
    EXPECT_FALSE(open->isVisible()) << "closed";
  }
}

TEST_F(HostWindowTest, TheManagerOpensCentredOnTheWindowWhereverItIsAndFitsOnTheScreen) {
  QByteArray many = "[Add-Ins32]\r\n";
  // The keys run from 0 to 1999 and leave out the real add-in, which is listed from its
  // description alone: 2000 + 1 = 2001 rows.
  for (int i = 0; i < 2000; ++i) {
    many += "TarvixTest.Key" + QByteArray::number(i) + "=0\r\n";
  }
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(many);
  ini.close();
  window_->show();
  for (const QPoint& where : {QPoint(20, 30), QPoint(140, 110)}) {
    SCOPED_TRACE(where.x());
    window_->move(where);
    QTreeView* list = OpenManager();
    ASSERT_NE(list, nullptr);
    auto* manager = window_->findChild<AddInManager*>();
    // The frame's geometry is dependable only once the window system has shown the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager));
    const QPoint offset = manager->frameGeometry().center() - window_->frameGeometry().center();
    // The sum of both distances, which leaves room for rounding in the integer centres: an offset
    // of 1, -1 gives 2 and passes, 2, 1 gives 3 and fails.
    EXPECT_LE(offset.manhattanLength(), 2)
        << "off the window's centre by " << offset.x() << ", " << offset.y();

    const QRect screen = manager->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(manager->frameGeometry()));
    const auto* close = manager->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    // The button's position is relative to its parent, so its corner is mapped to the screen
    // before the comparison.
    EXPECT_TRUE(screen.contains(QRect(close->mapToGlobal(QPoint()), close->size())));
    EXPECT_EQ(list->model()->rowCount(), 2001) << "the keys and the described add-in";
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    manager->reject();
    QTest::qWait(10);  // as the event loop passes before the next opening
  }
}

}  // namespace
}  // namespace tarvix
