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
#include <QTreeWidget>
#include <memory>

#include "AddInManager.h"
#include "BusSession.h"
#include "HostSessionTest.h"
#include "HostWindow.h"
#include "HostedAddIn.h"

namespace tarvix {
namespace {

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
    if (HasFatalFailure()) {
      return;
    }
    qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
    qunsetenv("WINDIR");
    UseTheSessionsDataFolders();
    window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("hostwindow")));
    ASSERT_TRUE(window_->IsServing());
  }

  void UseTheSessionsDataFolders() {
    qputenv("XDG_DATA_HOME", session_->Session().DataHome().c_str());
    qputenv("XDG_DATA_DIRS", SystemData().toUtf8());
  }

  void TearDown() override {
    window_.reset();
    HostSessionTest::TearDown();
  }

  QMenu* AddInsMenu() const { return window_->menuBar()->actions().value(0)->menu(); }
  QAction* Item(const QString& caption) const {
    for (QAction* action : AddInsMenu()->actions()) {
      if (action->text() == caption) {
        return action;
      }
    }
    return nullptr;
  }

  bool Connected() const {
    const auto* addIn = window_->findChild<HostedAddIn*>();
    return addIn && addIn->IsConnected();
  }

  /// Chooses "Add-In Manager..." and gives its list.
  QTreeWidget* OpenManager() {
    AddInsMenu()->actions().value(0)->trigger();
    auto* manager = window_->findChild<AddInManager*>();
    return manager ? manager->findChild<QTreeWidget*>() : nullptr;
  }

  /// The row's texts, as the manager shows them: name, comment, identifier.
  static QStringList Row(const QTreeWidgetItem* item) {
    return {item->text(0), item->text(1), item->text(2)};
  }

  /// Until a switch has been answered and the row can be switched again.
  static bool Answered(const QTreeWidgetItem* item) {
    return QTest::qWaitFor([&] { return item->flags().testFlag(Qt::ItemIsEnabled); }, kWaitMs);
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
  QTreeWidget* list = OpenManager();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* box = list->topLevelItem(0);
  EXPECT_EQ(Row(box), kTarvixRow) << "named and described as its description file says";
  EXPECT_EQ(box->checkState(0), Qt::Unchecked) << "listed, not yet connected";

  box->setCheckState(0, Qt::Checked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  ASSERT_TRUE(Answered(box));
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1"));

  box->setCheckState(0, Qt::Unchecked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) == nullptr; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ini().contains("TarvixTool.TVXClass=0"); }, kWaitMs));
  EXPECT_EQ(box->checkState(0), Qt::Unchecked);
}

TEST_F(HostWindowTest, AFreshUserFindsTheInstalledAddInListedByNameWithoutAFirstStart) {
  window_.reset();
  AsAFreshUser();
  UseTheSessionsDataFolders();
  window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("freshwindow")));
  window_->ConnectSavedAddIns();
  EXPECT_EQ(Ini(), "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n") << "registered at the start";

  QTreeWidget* list = OpenManager();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTreeWidgetItem* row = list->topLevelItem(0);
  EXPECT_EQ(Row(row), kTarvixRow);
  EXPECT_EQ(row->checkState(0), Qt::Unchecked);
  row->setCheckState(0, Qt::Checked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  EXPECT_TRUE(Answered(row));
}

TEST_F(HostWindowTest, TheManagerIsWorkedByKeysAloneSpaceSwitchingTheFocusedAddIn) {
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write("[Add-Ins32]\r\nTarvixTest.Other=0\r\nTarvixTool.TVXClass=0\r\n");
  ini.close();
  QTreeWidget* list = OpenManager();
  ASSERT_NE(list, nullptr);
  auto* manager = window_->findChild<AddInManager*>();
  EXPECT_EQ(manager->focusWidget(), list) << "Space works from the first key on";
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

  // Down to the add-in, in the comment's column, where the view itself has no check box to switch.
  QTest::keyClick(list, Qt::Key_Down);
  QTreeWidgetItem* row = list->topLevelItem(1);
  ASSERT_EQ(list->currentItem(), row);
  list->setCurrentItem(row, 1);
  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  ASSERT_TRUE(Answered(row));
  EXPECT_EQ(row->checkState(0), Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked) << "only the focused add-in";

  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) == nullptr; }, kWaitMs));
  ASSERT_TRUE(Answered(row));
  EXPECT_EQ(row->checkState(0), Qt::Unchecked);

  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QTreeWidget* opened = OpenManager();
    ASSERT_NE(opened, nullptr);
    auto* open = window_->findChild<AddInManager*>();
    ASSERT_TRUE(open->isVisible());
    QTest::keyClick(opened, key);
    EXPECT_FALSE(open->isVisible()) << "closed";
  }
}

TEST_F(HostWindowTest, TheManagerOpensCentredOnTheWindowWhereverItIsAndFitsOnTheScreen) {
  QByteArray many = "[Add-Ins32]\r\n";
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
    QTreeWidget* list = OpenManager();
    ASSERT_NE(list, nullptr);
    auto* manager = window_->findChild<AddInManager*>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager));
    const QPoint offset = manager->frameGeometry().center() - window_->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2)
        << "off the window's centre by " << offset.x() << ", " << offset.y();

    const QRect screen = manager->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(manager->frameGeometry()));
    const auto* close = manager->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    EXPECT_TRUE(screen.contains(QRect(close->mapToGlobal(QPoint()), close->size())));
    EXPECT_EQ(list->topLevelItemCount(), 2001) << "the keys and the described add-in";
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    manager->reject();
    QTest::qWait(10);  // as the event loop passes before the next opening
  }
}

}  // namespace
}  // namespace tarvix
