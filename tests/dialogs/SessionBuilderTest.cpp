#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "XvfbDisplay.h"

namespace tarvix {
namespace {

// Before main, so every program here connects to it; openbox, because minimising needs a
// window manager.
const XvfbDisplay display(true);

constexpr int kWaitMs = 5000;
constexpr char kName[] = "io.github.ombrel.tarvix";

QString Tool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(kWaitMs);
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList VisibleBuilders() {
  return Tool("xdotool", {"search", "--onlyvisible", "--name", "^Tarvix$"})
      .split('\n', Qt::SkipEmptyParts);
}

// A private session bus and the `tarvix` processes started on it, as a desktop session has.
class SessionBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus_.waitForReadyRead(kWaitMs));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    ASSERT_TRUE(suppressions_.open());
    // A sanitizer build reports what libdbus keeps at exit; that is not ours to fix.
    suppressions_.write("leak:libdbus-1.so\n");
    suppressions_.flush();
  }

  void TearDown() override {
    for (auto& process : processes_) {
      process->kill();
      process->waitForFinished(kWaitMs);
    }
    QDBusConnection::disconnectFromBus("test");
    bus_.kill();
    bus_.waitForFinished(kWaitMs);
  }

  QProcess& Start(const QStringList& arguments, const QString& busAddress) {
    auto& process = processes_.emplace_back(std::make_unique<QProcess>());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    environment.insert("WINDIR", windowsDirectory_.path());
    environment.insert("LSAN_OPTIONS", "suppressions=" + suppressions_.fileName());
    process->setProcessEnvironment(environment);
    process->start(TARVIX_EXECUTABLE, arguments);
    EXPECT_TRUE(process->waitForStarted(kWaitMs));
    return *process;
  }

  QProcess& StartBuilder() { return Start({"--builder"}, address_); }

  static bool WaitForBuilders(qsizetype count) {
    return QTest::qWaitFor([count] { return VisibleBuilders().size() == count; }, kWaitMs);
  }

  QDBusConnection Bus() { return QDBusConnection::connectToBus(address_, "test"); }

  QString address_;

 private:
  QProcess bus_;
  QTemporaryFile suppressions_;
  QTemporaryDir windowsDirectory_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(SessionBuilderTest, ASecondBuilderHandsOverToTheRunningOneWhichRestoresItself) {
  QProcess& first = StartBuilder();
  ASSERT_TRUE(WaitForBuilders(1));
  const QString window = VisibleBuilders().first();
  Tool("xdotool", {"windowminimize", "--sync", window});
  ASSERT_TRUE(WaitForBuilders(0));
  QProcess& second = StartBuilder();
  EXPECT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(WaitForBuilders(1));
  EXPECT_EQ(VisibleBuilders().first(), window);
  EXPECT_TRUE(QTest::qWaitFor([&window] { return Tool("xdotool", {"getactivewindow"}) == window; },
                              kWaitMs));
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SessionBuilderTest, TheShowRequestTakesTheRequestersSettings) {
  StartBuilder();
  ASSERT_TRUE(WaitForBuilders(1));
  QDBusMessage request = QDBusMessage::createMethodCall(kName, "/io/github/ombrel/tarvix",
                                                        "io.github.ombrel.tarvix.Builder", "Show");
  request << QVariantMap{{"AnyName", 1}};
  const QDBusMessage reply = Bus().call(request, QDBus::Block, kWaitMs);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_TRUE(WaitForBuilders(1));
}

TEST_F(SessionBuilderTest, TheAddInDoesNotOwnTheBuildersName) {
  Start({"--automation"}, address_);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Bus().interface()->isServiceRegistered("TarvixTool.TVXClass").value(); },
      kWaitMs));
  EXPECT_FALSE(Bus().interface()->isServiceRegistered(kName).value());
}

TEST_F(SessionBuilderTest, WithoutASessionBusEachBuilderOpensAsBefore) {
  const QString noBus = "unix:path=" + QDir::tempPath() + "/no-such-bus";
  Start({"--builder"}, noBus);
  ASSERT_TRUE(WaitForBuilders(1));
  QProcess& second = Start({"--builder"}, noBus);
  EXPECT_TRUE(WaitForBuilders(2));
  EXPECT_EQ(second.state(), QProcess::Running);
}

}  // namespace
}  // namespace tarvix
