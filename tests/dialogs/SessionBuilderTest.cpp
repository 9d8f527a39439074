#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QTest>

#include "ChildProcess.h"
#include "SessionBus.h"
#include "TemporaryFolder.h"
#include "XvfbServer.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 5000;
constexpr char kName[] = "io.github.ombrel.tarvix";

QString Tool(const std::vector<std::string>& command) {
  return QString::fromStdString(ChildProcess::Run(ProcessRequest(command), kWaitMs).out).trimmed();
}

QStringList VisibleBuilders() {
  return Tool({"xdotool", "search", "--onlyvisible", "--name", "^Tarvix$"})
      .split('\n', Qt::SkipEmptyParts);
}

// A private display under openbox, because minimising needs a window manager, and a private
// session bus, with the `tarvix` processes started on them, as a desktop session has. This
// process only watches: its own application stays off the display.
class SessionBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<XvfbServer>(XvfbServer::Options{.windowManager = true});
    ASSERT_TRUE(display_->IsUp()) << "Xvfb or openbox did not start";
    // For the X tools and the programs the test starts.
    display_->UseInThisProcess();
    bus_ = std::make_unique<SessionBus>(Environment::Current());
    ASSERT_TRUE(bus_->IsUp()) << "dbus-daemon did not start";
    address_ = QString::fromStdString(bus_->Address());
    // A sanitizer build reports what libdbus keeps at exit; that is not ours to fix.
    suppressions_ = folder_.Path() / "lsan-suppressions";
    std::ofstream(suppressions_) << "leak:libdbus-1.so\n";
    windows_ = folder_.Path() / "windows";
    std::filesystem::create_directory(windows_);
  }

  void TearDown() override {
    processes_.clear();
    QDBusConnection::disconnectFromBus("test");
    bus_.reset();
    display_.reset();
  }

  ChildProcess& Start(const std::vector<std::string>& arguments, const QString& busAddress) {
    auto& process = processes_.emplace_back(std::make_unique<ChildProcess>());
    std::vector<std::string> command{TARVIX_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(process->Start(
        ProcessRequest(command)
            .WithEnvironment(Environment::Current()
                                 .Set("DBUS_SESSION_BUS_ADDRESS", busAddress.toStdString())
                                 .Set("WINDIR", windows_.string())
                                 .Set("LSAN_OPTIONS", "suppressions=" + suppressions_.string()))
            .PassingOutputOn()));
    return *process;
  }

  ChildProcess& StartBuilder() { return Start({"--builder"}, address_); }

  static bool WaitForBuilders(qsizetype count) {
    return QTest::qWaitFor([count] { return VisibleBuilders().size() == count; }, kWaitMs);
  }

  QDBusConnection Bus() { return QDBusConnection::connectToBus(address_, "test"); }

  QString address_;

 private:
  std::unique_ptr<XvfbServer> display_;
  std::unique_ptr<SessionBus> bus_;
  TemporaryFolder folder_;
  std::filesystem::path suppressions_;
  std::filesystem::path windows_;
  std::vector<std::unique_ptr<ChildProcess>> processes_;
};

TEST_F(SessionBuilderTest, ASecondBuilderHandsOverToTheRunningOneWhichRestoresItself) {
  ChildProcess& first = StartBuilder();
  ASSERT_TRUE(WaitForBuilders(1));
  const QString window = VisibleBuilders().first();
  Tool({"xdotool", "windowminimize", "--sync", window.toStdString()});
  ASSERT_TRUE(WaitForBuilders(0));
  ChildProcess& second = StartBuilder();
  EXPECT_TRUE(second.WaitForExit(kWaitMs));
  EXPECT_TRUE(second.ExitedNormally());
  EXPECT_EQ(second.ExitCode(), 0);
  ASSERT_TRUE(WaitForBuilders(1));
  EXPECT_EQ(VisibleBuilders().first(), window);
  EXPECT_TRUE(QTest::qWaitFor(
      [&window] {
        return Tool({"xdotool", "getactivewindow"}) == window;
      },
      kWaitMs));
  EXPECT_TRUE(first.Running());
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

struct HugeRequest {
  const char* name;
  QVariantMap settings;
};

QVariantMap ManyUnknownSettings(int count) {
  QVariantMap settings;
  for (int i = 0; i < count; ++i) {
    settings.insert(QStringLiteral("unknown%1").arg(i), i);
  }
  return settings;
}

const QByteArray kTwoMiB(2 * 1024 * 1024, 'x');

TEST_F(SessionBuilderTest, ASettingsRequestLargerThanTheBuilderCanUseIsRefused) {
  const HugeRequest requests[] = {
      {"many unknown settings", ManyUnknownSettings(200000)},
      {"a huge dialect", {{"dialect", QString::fromLatin1(kTwoMiB)}}},
      {"huge bytes under an unknown name", {{"unknown", kTwoMiB}}},
      {"a huge map nested in a list",
       {{"unknown", QVariantList{QVariant::fromValue(QVariantMap{{"inner", kTwoMiB}})}}}},
  };
  StartBuilder();
  ASSERT_TRUE(WaitForBuilders(1));
  for (const HugeRequest& huge : requests) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        kName, "/io/github/ombrel/tarvix", "io.github.ombrel.tarvix.Builder", "Show");
    request << huge.settings;
    const QDBusMessage reply = Bus().call(request, QDBus::Block, kWaitMs);
    EXPECT_EQ(reply.errorName(), "io.github.ombrel.tarvix.Error.RequestTooLarge") << huge.name;
  }
  QDBusMessage plain = QDBusMessage::createMethodCall(kName, "/io/github/ombrel/tarvix",
                                                      "io.github.ombrel.tarvix.Builder", "Show");
  plain << QVariantMap{{"dialect", 6}};
  EXPECT_EQ(Bus().call(plain, QDBus::Block, kWaitMs).type(), QDBusMessage::ReplyMessage);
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
  ChildProcess& second = Start({"--builder"}, noBus);
  EXPECT_TRUE(WaitForBuilders(2));
  EXPECT_TRUE(second.Running());
}

}  // namespace
}  // namespace tarvix
