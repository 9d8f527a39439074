#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BusSession.h"
#include "ChildProcess.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
constexpr int kFaultWaitMs = 1500;
// The centre of the builder's Test button, in pixels of its client area (its twips over 15).
constexpr int kTestButtonX = (1560 + 1035 / 2) / 15;
constexpr int kTestButtonY = (3780 + 375 / 2) / 15;

enum class Requester { SecondStart, BusClient, AddInClick };

std::string NameOf(Requester requester) {
  switch (requester) {
    case Requester::SecondStart:
      return "SecondStart";
    case Requester::BusClient:
      return "BusClient";
    case Requester::AddInClick:
      return "AddInClick";
  }
  return {};
}

// With the Test box of a builder open under openbox, a show request of each kind must leave the
// box on top and active: a builder raised above it would take no input and hide the one window
// that does.
class ModalShowRequestTest : public testing::TestWithParam<Requester> {
 protected:
  void SetUp() override {
    session_ = BusSession::StartingTheAddIn(TARVIX_EXECUTABLE, TestSession::Frames::WindowManager);
    ASSERT_TRUE(session_->IsUp());
    const QString config = QString::fromStdString(session_->Session().ConfigHome());
    QDir().mkpath(config + QStringLiteral("/tarvix"));
    QFile ini(config + QStringLiteral("/tarvix/VB.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
  }

  void TearDown() override {
    if (bridge_.state() != QProcess::NotRunning) {
      bridge_.kill();
      bridge_.waitForFinished(kWaitMs);
    }
    processes_.clear();
    session_.reset();
  }

  const Environment& Variables() const { return session_->Variables(); }

  ChildProcess& StartBuilder(const std::vector<std::string>& more = {}) {
    auto& process = processes_.emplace_back(std::make_unique<ChildProcess>());
    std::vector<std::string> command{TARVIX_EXECUTABLE, "--builder"};
    command.insert(command.end(), more.begin(), more.end());
    EXPECT_TRUE(
        process->Start(ProcessRequest(command).WithEnvironment(Variables()).PassingOutputOn()));
    return *process;
  }

  // Opens the builder's Test box, which shows the title the builder's controls hold, and waits
  // until it is active.
  std::string OpenTestBox(const std::string& builder, const std::string& title) {
    if (!session_->Session().Click(builder, kTestButtonX, kTestButtonY)) {
      return {};
    }
    const std::string box = WaitForWindow(title);
    if (box.empty() || !QTest::qWaitFor(
                           [&] {
                             return Tool({"xdotool", "getactivewindow"}) == box;
                           },
                           kWaitMs)) {
      return {};
    }
    return box;
  }

  // The reference host's bridge, whose menu item the add-in adds; returns the item's path once
  // the add-in is connected, and so handles the item's clicks.
  QString StartBridgeWithTheAddIn() {
    QProcessEnvironment variables = session_->ProcessVariables();
    // The bridge says when the add-in has answered a click, as it does only for tests.
    variables.insert(QStringLiteral("TARVIX_BRIDGE_REPORTS_ANSWERS"), QStringLiteral("1"));
    bridge_.setProcessEnvironment(variables);
    bridge_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge_.start(QStringLiteral(TARVIX_HOST_EXECUTABLE), {QStringLiteral("--bridge")});
    bridge_.write("connect-saved\n");
    QString item;
    for (QStringList line = NextBridgeLine(); !line.isEmpty(); line = NextBridgeLine()) {
      if (line.value(0) == QLatin1String("item-added")) {
        item = line.value(1);
      } else if (line.value(0) == QLatin1String("state")) {
        return line.value(2) == QLatin1String("1") ? item : QString();
      }
    }
    return {};
  }

  void ClickTheItem(const QString& path) { bridge_.write("click\t" + path.toUtf8() + '\n'); }

  // Waits for the bridge to report that the add-in has answered the click.
  bool ClickAnswered() {
    for (QStringList line = NextBridgeLine(); !line.isEmpty(); line = NextBridgeLine()) {
      if (line.value(0) == QLatin1String("answered")) {
        return true;
      }
    }
    return false;
  }

  QStringList NextBridgeLine() {
    while (!bridge_.canReadLine()) {
      if (!bridge_.waitForReadyRead(kWaitMs)) {
        return {};
      }
    }
    return QString::fromUtf8(bridge_.readLine()).chopped(1).split(QLatin1Char('\t'));
  }

  std::string WaitForWindow(const std::string& title) {
    std::string window;
    (void)QTest::qWaitFor(
        [&] {
          const std::vector<std::string> windows = session_->Session().VisibleWindows(title);
          if (windows.size() == 1) {
            window = windows.front();
          }
          return !window.empty();
        },
        kWaitMs);
    return window;
  }

  std::string Tool(const std::vector<std::string>& command) const {
    return QString::fromStdString(
               ChildProcess::Run(ProcessRequest(command).WithEnvironment(Variables()), kWaitMs).out)
        .trimmed()
        .toStdString();
  }

  // The window manager's stacking order, bottom first, as decimal window ids.
  std::vector<std::string> Stacking() const {
    std::string list = Tool({"xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    std::vector<std::string> ids;
    std::istringstream words(list.substr(list.find('#') + 1));
    for (std::string word; words >> word;) {
      if (word.back() == ',') {
        word.pop_back();
      }
      ids.push_back(std::to_string(std::stoul(word, nullptr, 16)));
    }
    return ids;
  }

  bool Above(const std::string& upper, const std::string& lower) const {
    const std::vector<std::string> order = Stacking();
    const auto upperAt = std::find(order.begin(), order.end(), upper);
    const auto lowerAt = std::find(order.begin(), order.end(), lower);
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
  }

  std::unique_ptr<BusSession> session_;
  QProcess bridge_;
  std::vector<std::unique_ptr<ChildProcess>> processes_;
};

TEST_P(ModalShowRequestTest, ActivatesTheOpenTestBoxInsteadOfTheBuilder) {
  QString item;
  if (GetParam() == Requester::AddInClick) {
    item = StartBridgeWithTheAddIn();
    ASSERT_FALSE(item.isEmpty()) << "the add-in added no menu item";
    ClickTheItem(item);
    ASSERT_TRUE(ClickAnswered());
  } else {
    StartBuilder();
  }
  const std::string builder = WaitForWindow("Tarvix");
  ASSERT_FALSE(builder.empty());
  ASSERT_TRUE(session_->Session().Click(builder, kTestButtonX, kTestButtonY));
  const std::string box = WaitForWindow("Dialog");
  ASSERT_FALSE(box.empty()) << "the Test box did not open";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Tool({"xdotool", "getactivewindow"}) == box;
      },
      kWaitMs));

  switch (GetParam()) {
    case Requester::SecondStart: {
      ChildProcess& second = StartBuilder();
      ASSERT_TRUE(second.WaitForExit(kWaitMs));
      EXPECT_EQ(second.ExitCode(), 0);
      break;
    }
    case Requester::BusClient: {
      QDBusMessage request =
          QDBusMessage::createMethodCall("io.github.ombrel.tarvix", "/io/github/ombrel/tarvix",
                                         "io.github.ombrel.tarvix.Builder", "Show");
      request << QVariantMap{};
      const QDBusMessage reply =
          session_->Connect(QStringLiteral("client")).call(request, QDBus::Block, kWaitMs);
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      break;
    }
    case Requester::AddInClick:
      ClickTheItem(item);
      ASSERT_TRUE(ClickAnswered());
      break;
  }
  // The window manager may act on what the builder asked of it after the requester has its
  // answer, so the fault is given a while to show.
  const bool hidden = QTest::qWaitFor(
      [&] {
        return Tool({"xdotool", "getactivewindow"}) != box || !Above(box, builder);
      },
      kFaultWaitMs);
  EXPECT_FALSE(hidden) << "the builder came above its Test box, or took the focus from it";
  EXPECT_EQ(session_->Session().VisibleWindows("Dialog").size(), 1U);
}

// A call asked for while the box is open waits for it: the builder is filled when it closes.
class ModalCallRequestTest : public ModalShowRequestTest {};

TEST_P(ModalCallRequestTest, FillsTheBuilderOnceTheTestBoxCloses) {
  StartBuilder();
  const std::string builder = WaitForWindow("Tarvix");
  ASSERT_FALSE(builder.empty());
  const std::string box = OpenTestBox(builder, "Dialog");
  ASSERT_FALSE(box.empty()) << "the Test box did not open";
  constexpr char kCall[] = R"(MsgBox "From a call", vbInformation, "Filled")";
  if (GetParam() == Requester::SecondStart) {
    ChildProcess& second = StartBuilder({"--statement", kCall});
    ASSERT_TRUE(second.WaitForExit(kWaitMs));
    EXPECT_EQ(second.ExitCode(), 0);
  } else {
    QDBusMessage request =
        QDBusMessage::createMethodCall("io.github.ombrel.tarvix", "/io/github/ombrel/tarvix",
                                       "io.github.ombrel.tarvix.Builder", "Show");
    request << QVariantMap{{QStringLiteral("statement"), QString::fromUtf8(kCall)}};
    const QDBusMessage reply =
        session_->Connect(QStringLiteral("client")).call(request, QDBus::Block, kWaitMs);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }
  EXPECT_EQ(Tool({"xdotool", "getactivewindow"}), box);
  // The box's one button is OK, which Return presses.
  Tool({"xdotool", "key", "--window", box, "Return"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return session_->Session().VisibleWindows("Dialog").empty(); },
                              kWaitMs));
  EXPECT_FALSE(OpenTestBox(builder, "Filled").empty()) << "the builder was not filled";
}

INSTANTIATE_TEST_SUITE_P(Requesters, ModalCallRequestTest,
                         testing::Values(Requester::SecondStart, Requester::BusClient),
                         [](const testing::TestParamInfo<Requester>& info) {
                           return NameOf(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EachRequester, ModalShowRequestTest,
                         testing::Values(Requester::SecondStart, Requester::BusClient,
                                         Requester::AddInClick),
                         [](const testing::TestParamInfo<Requester>& info) {
                           return NameOf(info.param);
                         });

}  // namespace
}  // namespace tarvix
