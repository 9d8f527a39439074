/*
 * Runs real `tarvix` processes on a throwaway X display and session bus and checks from outside
 * how builder windows and bus requests behave. The fixture creates the display, then the files
 * named in the environment, then the bus, and takes them down again with the processes going
 * first. Tests start processes through it, find windows and click buttons with xdotool, and send
 * D-Bus calls over one shared connection. Because windows appear and change asynchronously, a test
 * waits for the expected number of visible builders before its next step. The two parameterised
 * suites repeat one scenario for different ways of delivering a statement and of ending a request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QTest>

#include "ChildProcess.h"
#include "SessionBus.h"
#include "TemporaryFolder.h"
#include "XvfbServer.h"

namespace tarvix {
namespace {

// Bounds each tool run, each poll and each blocking bus call. Only the pending RequestStatement
// call has a longer limit of its own.
constexpr int kWaitMs = 5000;
constexpr char kName[] = "io.github.ombrel.tarvix";
// The centre of the builder's Test button, in pixels of its client area (its twips over 15); the
// other buttons stand in the same row.
constexpr int kTestButtonX = (1560 + 1035 / 2) / 15;
// The divisions are integer ones: x is (1560 + 517) / 15 = 138 and y is (3780 + 187) / 15 = 264. A
// change to the builder's layout has to be repeated here, or the clicks miss.
constexpr int kButtonRowY = (3780 + 375 / 2) / 15;
// A call whose title the builder's Test box takes as its own.
constexpr char kCall[] = R"(MsgBox "From a call", vbInformation, "Filled")";

// Returns only the trimmed standard output and drops the exit status, so a search without a match
// and a command that failed both give an empty string.
QString Tool(const std::vector<std::string>& command) {
  return QString::fromStdString(ChildProcess::Run(ProcessRequest(command), kWaitMs).out).trimmed();
}

// Holds one window id per line of output. The anchored pattern keeps out windows whose title
// merely contains the word, and skipping empty parts turns empty output into an empty list rather
// than a list of one empty id.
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
    // A sanitizer build reports what libdbus keeps at exit; that is not ours to fix.
    suppressions_ = folder_.Path() / "lsan-suppressions";
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // process reads it.
    std::ofstream(suppressions_) << "leak:libdbus-1.so\n";
    windows_ = folder_.Path() / "windows";
    std::filesystem::create_directory(windows_);
    // The bus starts the build's builder, in the environment the test gives its own.
    bus_ = std::make_unique<SessionBus>(TarvixEnvironment(), TARVIX_SERVICE_DIR);
    ASSERT_TRUE(bus_->IsUp()) << "dbus-daemon did not start";
    address_ = QString::fromStdString(bus_->Address());
  }

  // Also runs when an assertion in SetUp() failed, in which case some of these pointers are still
  // null, and resetting them does nothing. The processes go first, while the bus and display they
  // use still exist.
  void TearDown() override {
    processes_.clear();
    // Qt keeps connections by name for the whole process. Without this, the next test's Bus()
    // would get the connection to this test's bus instead of one to its own.
    QDBusConnection::disconnectFromBus("test");
    bus_.reset();
    display_.reset();
  }

  // Where `tarvix` runs: the test's display, its own VB.INI.
  Environment TarvixEnvironment() const {
    return Environment::Current()
        .Set("WINDIR", windows_.string())
        .Set("LSAN_OPTIONS", "suppressions=" + suppressions_.string());
  }

  // `tarvix` with `arguments`, on the test's display and the bus at `busAddress`.
  ProcessRequest Tarvix(const std::vector<std::string>& arguments, const QString& busAddress) {
    std::vector<std::string> command{TARVIX_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ProcessRequest(command).WithEnvironment(
        TarvixEnvironment().Set("DBUS_SESSION_BUS_ADDRESS", busAddress.toStdString()));
  }

  // The reference stays valid when later calls grow processes_, since the vector holds pointers
  // and not the processes themselves. A failed start is recorded with EXPECT because gtest's fatal
  // assertions need a function returning void.
  ChildProcess& Start(const std::vector<std::string>& arguments, const QString& busAddress) {
    auto& process = processes_.emplace_back(std::make_unique<ChildProcess>());
    EXPECT_TRUE(process->Start(Tarvix(arguments, busAddress).PassingOutputOn()));
    return *process;
  }

  ChildProcess& StartBuilder() { return Start({"--builder"}, address_); }

  // Waits for exactly `count` visible windows and returns at once if that already holds. Minimised
  // builders don't count, so 0 can mean hidden rather than closed.
  static bool WaitForBuilders(qsizetype count) {
    return QTest::qWaitFor([count] { return VisibleBuilders().size() == count; }, kWaitMs);
  }

  // The first call connects; later ones with the same name return that same connection.
  QDBusConnection Bus() { return QDBusConnection::connectToBus(address_, "test"); }

  QDBusMessage ShowRequest(const QVariantMap& settings) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        kName, "/io/github/ombrel/tarvix", "io.github.ombrel.tarvix.Builder", "Show");
    request << settings;
    return Bus().call(request, QDBus::Block, kWaitMs);
  }

  // The builder's Test box shows the title its controls hold, which is seen from outside.
  static bool TestBoxIsTitled(const std::string& title) {
    const QStringList builders = VisibleBuilders();
    if (builders.size() != 1) {
      return false;
    }
    Tool({"xdotool", "mousemove", "--window", builders.first().toStdString(),
          std::to_string(kTestButtonX), std::to_string(kButtonRowY), "click", "1"});
    return QTest::qWaitFor(
        [&title] {
          return !Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
                      .isEmpty();
        },
        kWaitMs);
  }

  QString address_;

 private:
  std::unique_ptr<XvfbServer> display_;
  std::unique_ptr<SessionBus> bus_;
  // Holds the suppressions file and the WINDIR folder. It is removed only when the fixture is
  // destroyed, after TearDown() has let go of the processes and the bus.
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
  // Seeing no builder here is what gives the later wait for one its meaning: without it, that wait
  // could succeed on a window that was never hidden.
  ASSERT_TRUE(WaitForBuilders(0));
  ChildProcess& second = StartBuilder();
  EXPECT_TRUE(second.WaitForExit(kWaitMs));
  EXPECT_TRUE(second.ExitedNormally());
  EXPECT_EQ(second.ExitCode(), 0);
  ASSERT_TRUE(WaitForBuilders(1));
  // The same window id shows that the first builder came back, not that the second opened a window
  // of its own.
  EXPECT_EQ(VisibleBuilders().first(), window);
  // Polled, because the window manager may activate the window some time after it becomes visible.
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

// Each key carries its index, so the keys are distinct and the map really holds `count` entries.
QVariantMap ManyUnknownSettings(int count) {
  QVariantMap settings;
  for (int i = 0; i < count; ++i) {
    settings.insert(QStringLiteral("unknown%1").arg(i), i);
  }
  return settings;
}

// 2,097,152 bytes. It is used as text, as bytes and as bytes inside nested containers, so the size
// limit is tried for several value types and not only for the number of settings.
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
  // All the requests go to the same builder, so each refusal must also leave it able to answer the
  // next one.
  for (const HugeRequest& huge : requests) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        kName, "/io/github/ombrel/tarvix", "io.github.ombrel.tarvix.Builder", "Show");
    request << huge.settings;
    const QDBusMessage reply = Bus().call(request, QDBus::Block, kWaitMs);
    EXPECT_EQ(reply.errorName(), "io.github.ombrel.tarvix.Error.RequestTooLarge") << huge.name;
  }
  // An ordinary request after the refusals shows that the builder still serves its callers.
  QDBusMessage plain = QDBusMessage::createMethodCall(kName, "/io/github/ombrel/tarvix",
                                                      "io.github.ombrel.tarvix.Builder", "Show");
  plain << QVariantMap{{"dialect", 6}};
  EXPECT_EQ(Bus().call(plain, QDBus::Block, kWaitMs).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(WaitForBuilders(1));
}

// The ways a statement can reach the builder: on the command line that opens it, on that of a
// second start, or in a Show request, once as a string and once as bytes.
enum class CallRequester { FirstStart, SecondStart, BusSetting, BusSettingOfAnotherType };

// Gives the suffix of the test's name, which gtest requires to be unique and made of letters,
// digits or underscores. The last case leaves the switch so that every path returns a value.
std::string NameOf(CallRequester requester) {
  switch (requester) {
    case CallRequester::FirstStart:
      return "FirstStart";
    case CallRequester::SecondStart:
      return "SecondStart";
    case CallRequester::BusSetting:
      return "BusSetting";
    case CallRequester::BusSettingOfAnotherType:
      break;
  }
  return "BusSettingOfAnotherType";
}

// gtest finds this by argument-dependent lookup and prints the name in failure messages instead of
// a bare number.
void PrintTo(CallRequester requester, std::ostream* os) {
  *os << NameOf(requester);
}

class SessionBuilderCallTest : public SessionBuilderTest,
                               public testing::WithParamInterface<CallRequester> {};

TEST_P(SessionBuilderCallTest, OpensTheBuilderOnTheCall) {
  const std::vector<std::string> onTheCall{"--builder", "--statement", kCall};
  if (GetParam() == CallRequester::FirstStart) {
    Start(onTheCall, address_);
  } else {
    StartBuilder();
  }
  // Except for FirstStart, the statement is sent only after this wait, so it reaches a builder
  // that is already open.
  ASSERT_TRUE(WaitForBuilders(1));
  switch (GetParam()) {
    case CallRequester::FirstStart:
      break;
    case CallRequester::SecondStart: {
      ChildProcess& second = Start(onTheCall, address_);
      // The second process must have ended before the click, so that its statement has been handed
      // over by then.
      ASSERT_TRUE(second.WaitForExit(kWaitMs));
      EXPECT_EQ(second.ExitCode(), 0);
      break;
    }
    case CallRequester::BusSetting:
    case CallRequester::BusSettingOfAnotherType: {
      // The same text travels as a D-Bus string or as a byte array. The byte array still gets a
      // normal reply but is not taken as the statement, so the Test box keeps the title "Dialog"
      // instead of "Filled".
      const QVariant statement = GetParam() == CallRequester::BusSetting
                                     ? QVariant(QString::fromUtf8(kCall))
                                     : QVariant(QByteArray(kCall));
      const QDBusMessage reply = ShowRequest({{"statement", statement}});
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      break;
    }
  }
  ASSERT_TRUE(WaitForBuilders(1));
  EXPECT_TRUE(
      TestBoxIsTitled(GetParam() == CallRequester::BusSettingOfAnotherType ? "Dialog" : "Filled"));
}

INSTANTIATE_TEST_SUITE_P(EachRequester, SessionBuilderCallTest,
                         testing::Values(CallRequester::FirstStart, CallRequester::SecondStart,
                                         CallRequester::BusSetting,
                                         CallRequester::BusSettingOfAnotherType),
                         [](const testing::TestParamInfo<CallRequester>& info) {
                           return NameOf(info.param);
                         });

TEST_F(SessionBuilderTest, AStatementTheBuilderCannotTakeIsRefusedAtTheStart) {
  const struct {
    std::vector<std::string> Arguments;
    // A non-zero value must match exactly, together with the whole error output. Zero stands for
    // any failing status, with Error needing only to occur somewhere in the output.
    int Status;
    const char* Error;
  } cases[] = {
      {{"--builder", "--statement", "MsgBox \"\xff\""},
       2,
       "tarvix: the --statement is not UTF-8 at byte 8 (from 0).\n"},
      {{"--statement", "MsgBox \"x\""}, 0, "--statement requires --builder"},
  };
  for (const auto& [arguments, status, error] : cases) {
    const ProcessResult result = ChildProcess::Run(Tarvix(arguments, address_), kWaitMs);
    if (status != 0) {
      EXPECT_EQ(result.status, status) << error;
      EXPECT_EQ(result.err, error);
    } else {
      EXPECT_NE(result.status, 0) << error;
      EXPECT_NE(result.err.find(error), std::string::npos) << result.err;
    }
  }
  // Both runs have ended by now, so a visible window would mean that a refused start had still
  // opened a builder.
  EXPECT_TRUE(VisibleBuilders().isEmpty());
}

// How the user ends a request: the button pressed, at its centre in pixels of the builder's
// client area (its twips over 15), and what the requester then gets.
struct RequestEnd {
  const char* Name;
  int ButtonX;
  /// The error that answers the request; none for the statement.
  const char* Error;
};

void PrintTo(const RequestEnd& end, std::ostream* os) {
  *os << end.Name;
}

class BuilderActivationTest : public SessionBuilderTest,
                              public testing::WithParamInterface<RequestEnd> {};

TEST_P(BuilderActivationTest, TheBusStartsTheBuilderForARequestWhichTheUserAnswers) {
  // Nobody may own the name yet; otherwise the call would reach a running builder and prove
  // nothing about the bus starting one. Asking whether a name is registered doesn't start its
  // service.
  ASSERT_FALSE(Bus().interface()->isServiceRegistered(kName).value());
  QDBusMessage request = QDBusMessage::createMethodCall(
      kName, "/io/github/ombrel/tarvix", "io.github.ombrel.tarvix.Builder", "RequestStatement");
  request << QVariantMap{{"dialect", "vb6"}};
  // The user takes what time they need; the call waits for them.
  QDBusPendingCall call = Bus().asyncCall(request, std::numeric_limits<int>::max());
  ASSERT_TRUE(WaitForBuilders(1)) << "the bus started no builder";
  // The window is up but the call is still open, so the reply comes from what the user does and
  // not from the start itself.
  ASSERT_FALSE(call.isFinished());
  Tool({"xdotool", "mousemove", "--window", VisibleBuilders().first().toStdString(),
        std::to_string(GetParam().ButtonX), std::to_string(kButtonRowY), "click", "1"});
  // qWaitFor() runs the event loop while it polls, which lets the reply arrive in this process.
  ASSERT_TRUE(QTest::qWaitFor([&call] { return call.isFinished(); }, kWaitMs));
  const QDBusMessage reply = call.reply();
  if (GetParam().Error != nullptr) {
    EXPECT_EQ(reply.errorName().toStdString(), GetParam().Error);
    EXPECT_EQ(reply.errorMessage(), "The builder was closed before a statement was copied.");
    // An error reply carries no statement, so the checks below apply only to Copy.
    return;
  }
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // Qt delivers a map inside a reply as a QDBusArgument, which qdbus_cast unpacks. If the reply
  // had no argument, value(0) would give an invalid variant and the map would be empty, failing
  // the checks below without a crash.
  const QVariantMap statement = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  // What the builder writes when its controls are left untouched. The requester and the clipboard
  // must both get this same text.
  const QString written = R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")";
  EXPECT_EQ(statement.value("statement").toString(), written);
  EXPECT_EQ(statement.value("dialect").toString(), "vb6");
  EXPECT_EQ(statement.value("form").toString(), "statement");
  EXPECT_EQ(Tool({"xclip", "-out", "-selection", "clipboard"}), written);
}

INSTANTIATE_TEST_SUITE_P(EachEnd, BuilderActivationTest,
                         testing::Values(RequestEnd{"Copy", (300 + 1035 / 2) / 15, nullptr},
                                         RequestEnd{"Close", (2820 + 1035 / 2) / 15,
                                                    "io.github.ombrel.tarvix.Error.Closed"}),
                         [](const testing::TestParamInfo<RequestEnd>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(SessionBuilderTest, TheAddInDoesNotOwnTheBuildersName) {
  Start({"--automation"}, address_);
  // Waits until the process has registered its own name. Checked any earlier, the builder's name
  // could be absent merely because the process had not got that far.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Bus().interface()->isServiceRegistered("TarvixTool.TVXClass").value(); },
      kWaitMs));
  EXPECT_FALSE(Bus().interface()->isServiceRegistered(kName).value());
}

TEST_F(SessionBuilderTest, WithoutASessionBusEachBuilderOpensAsBefore) {
  // No bus listens at this path, so neither process can find the other through one.
  const QString noBus = "unix:path=" + QDir::tempPath() + "/no-such-bus";
  Start({"--builder"}, noBus);
  ASSERT_TRUE(WaitForBuilders(1));
  ChildProcess& second = Start({"--builder"}, noBus);
  // Two windows, with the second process still running, show that it opened its own builder
  // instead of handing over and exiting.
  EXPECT_TRUE(WaitForBuilders(2));
  EXPECT_TRUE(second.Running());
}

}  // namespace
}  // namespace tarvix
