#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "AddInManager.h"
#include "BusSession.h"
#include "HostSessionTest.h"
#include "HostWindow.h"
#include "HostedAddIn.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
constexpr char kProgId[] = "TarvixTool.TVXClass";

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
    window_ = std::make_unique<HostWindow>(session_->Connect(QStringLiteral("hostwindow")));
    ASSERT_TRUE(window_->IsServing());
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
  AddInsMenu()->actions().value(0)->trigger();
  auto* manager = window_->findChild<AddInManager*>();
  ASSERT_NE(manager, nullptr);
  auto* list = manager->findChild<QListWidget*>();
  ASSERT_EQ(list->count(), 1);
  QListWidgetItem* box = list->item(0);
  EXPECT_EQ(box->text(), QLatin1String(kProgId));
  EXPECT_EQ(box->checkState(), Qt::Unchecked) << "listed, not yet connected";

  box->setCheckState(Qt::Checked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) != nullptr; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->flags().testFlag(Qt::ItemIsEnabled); }, kWaitMs));
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1"));

  box->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("Tarvix")) == nullptr; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ini().contains("TarvixTool.TVXClass=0"); }, kWaitMs));
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace tarvix
