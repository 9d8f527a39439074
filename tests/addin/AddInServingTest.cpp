/*
 * Checks how the add-in copes with many calls at once and with hosts that are slow or never
 * answer. The fixtures set the limit for host calls through the server's environment, then make
 * the fake host delay or swallow one operation. Calls are mostly sent without waiting, so that
 * several are open together, and the tests look at which are answered, in what order and with what
 * error. Calls on different objects must not hold each other up, while calls on one object are
 * served in turn. The last test fills one client's quota of objects.
 */
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "BusFixture.h"

namespace tarvix {
namespace {

constexpr char kNoReply[] = "org.freedesktop.DBus.Error.NoReply";
constexpr char kObjectNotSet[] = "TarvixTool.Error.ObjectNotSet";
constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
constexpr char kTooManyObjects[] = "TarvixTool.Error.TooManyObjects";
// Has to equal the add-in's own limit: the test creates exactly this many objects and expects the
// next one to be refused.
constexpr int kObjectsPerClient = 1024;
constexpr int kWaitMs = 20000;

QVariant Path(const QString& path) {
  return QVariant::fromValue(QDBusObjectPath(path));
}

// How the add-in serves several calls at once, with the limit for host calls set through the
// environment as the tests need it.
class AddInServingTest : public BusFixture {
 protected:
  // Meant for a fixture's constructor, as the derived classes use it, since the variable must be
  // in place before the server starts.
  void LimitHostCallsTo(int ms) {
    serverVariables_.insert(QStringLiteral("TARVIX_HOST_CALL_TIMEOUT_MS"), QString::number(ms));
  }
  // Returns at once with the open call, unlike Call, so a test can have several connects waiting
  // at the same time.
  QDBusPendingCall SendConnect(const QDBusConnection& connection, const QString& instance,
                               const TestHost& host) {
    return Send(connection, instance, kClass, "ConnectAddIn", {Path(host.Application().path())});
  }
  // Only looks and never waits; the calls finish while Within, which polls this, lets the
  // connection work.
  bool AllFinished(const std::vector<QDBusPendingCall>& calls) {
    return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c.isFinished(); });
  }
};

// How long the host takes to answer, and whether the add-in should still accept the answer.
struct LimitCase {
  const char* name;
  int answerMs;
  bool served;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class AddInHostLimitTest : public AddInServingTest, public testing::WithParamInterface<LimitCase> {
 protected:
  static constexpr int kLimitMs = 1000;
  AddInHostLimitTest() { LimitHostCallsTo(kLimitMs); }
};

TEST_P(AddInHostLimitTest, ServesAHostThatAnswersWithinTheLimitAndNeverGivesUpEarly) {
  const auto& c = GetParam();
  const QString instance = CreateInstance();
  // AddInMenu is the first thing a connect asks for, so when it comes too late nothing has been
  // added yet and the host's list must be empty.
  testHost_->slow = QStringLiteral("AddInMenu");
  testHost_->slowMs = c.answerMs;
  QElapsedTimer clock;
  clock.start();
  const QDBusMessage reply =
      Call(instance, kClass, "ConnectAddIn", {Path(testHost_->Application().path())});
  const qint64 elapsed = clock.elapsed();
  if (c.served) {
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(testHost_->Items().size(), 1);
  } else {
    EXPECT_EQ(reply.errorName(), QLatin1String(kNoReply));
    // Only a lower bound is checked, so a slow machine can't fail the test.
    EXPECT_GE(elapsed, kLimitMs) << "the add-in gave up before its limit";
    EXPECT_TRUE(testHost_->Items().isEmpty());
  }
}

// The limit is 1000 ms: an answer after 800 ms is 200 ms inside it, and one after 1300 ms is 300
// ms past it.
INSTANTIATE_TEST_SUITE_P(Answers, AddInHostLimitTest,
                         testing::Values(LimitCase{"Within", 800, true},
                                         LimitCase{"TooLate", 1300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class AddInHungHostTest : public AddInServingTest {
 protected:
  // Long enough that the hung calls are sure to be waiting still when the other client is done.
  AddInHungHostTest() { LimitHostCallsTo(kWaitMs); }
};

TEST_F(AddInHungHostTest, OtherClientsAndTheBuilderAreServedWhileEightCallsWait) {
  constexpr int kHungCalls = 8;
  testHost_->hanging = QStringLiteral("Add");
  std::vector<QDBusPendingCall> hung;
  for (int i = 0; i < kHungCalls; ++i) {
    // Every call gets an instance of its own. Calls on one object wait for each other, so with a
    // shared instance only one Add would reach the host and the count below would stay at 1.
    hung.push_back(SendConnect(host_, CreateInstance(), *testHost_));
  }
  // All of them wait on the host at the same time.
  ASSERT_TRUE(Within(kWaitMs, [&] { return testHost_->log.count("Add Tarvix") == kHungCalls; }));

  QDBusConnection other = session_->Connect(QStringLiteral("other"));
  // This client brings its own host, on which nothing hangs, so any delay it meets could come only
  // from the add-in.
  auto otherHost = std::make_unique<TestHost>(other);
  const QString instance = CreateInstance(other);
  const QDBusMessage connected =
      Call(other, instance, kClass, "ConnectAddIn", {Path(otherHost->Application().path())});
  ASSERT_EQ(connected.type(), QDBusMessage::ReplyMessage) << connected.errorMessage().toStdString();
  ASSERT_EQ(otherHost->Connections().size(), 1);
  const auto connection = otherHost->Connections().first();
  QDBusMessage click = QDBusMessage::createMethodCall(
      connection.sender, connection.handler, QLatin1String(kEvents), QStringLiteral("AfterClick"));
  ASSERT_EQ(other.call(click).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(
      Within(kWaitMs, [&] { return session_->Session().VisibleWindows("Tarvix").size() == 1; }));
  EXPECT_EQ(Call(other, QLatin1String(kFactoryPath), kFactory, "Release", {Path(instance)}).type(),
            QDBusMessage::ReplyMessage);

  // Shows that the other client was really served during the wait and not after the hung calls had
  // timed out.
  for (const auto& call : hung) {
    EXPECT_FALSE(call.isFinished()) << "a hung call was given up before the other client was done";
  }
  otherHost.reset();
  other = QDBusConnection(QString());
  // The open builder keeps the process alive, as it should; this test ends it.
  serverMustEndIdle_ = false;
}

class AddInOneObjectTest : public AddInServingTest {
 protected:
  AddInOneObjectTest() { LimitHostCallsTo(1000); }
};

// The first call blocks for about a second, and the three after it could be answered at once if
// they didn't have to queue. Both the order of the answers and the errors show that they do.
TEST_F(AddInOneObjectTest, ServesItsCallsOneAfterAnotherInTheOrderTheyCame) {
  const QString instance = CreateInstance();
  testHost_->hanging = QStringLiteral("Add");
  // A call that has been sent and the error it should end with.
  struct Step {
    QDBusPendingCall call;
    const char* error;  // "" for a plain reply
  };
  const QVariant mode = QVariant::fromValue(short{0});
  std::vector<Step> steps;
  // The expected errors follow from the order: the connect times out on Add, so the disconnect
  // finds nothing set, the release still works, and the last disconnect no longer finds the
  // object.
  steps.push_back({SendConnect(host_, instance, *testHost_), kNoReply});
  steps.push_back({Send(host_, instance, kClass, "DisconnectAddIn", {mode}), kObjectNotSet});
  steps.push_back(
      {Send(host_, QLatin1String(kFactoryPath), kFactory, "Release", {Path(instance)}), ""});
  steps.push_back({Send(host_, instance, kClass, "DisconnectAddIn", {mode}), kUnknownObject});

  std::vector<int> answered;
  std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    watchers.push_back(std::make_unique<QDBusPendingCallWatcher>(steps[i].call));
    // The index is captured by value, since the loop has moved on by the time a reply comes. The
    // watchers are declared after the list they write to and so are destroyed before it.
    QObject::connect(watchers.back().get(), &QDBusPendingCallWatcher::finished,
                     [&answered, i] { answered.push_back(i); });
  }
  ASSERT_TRUE(Within(kWaitMs, [&] { return answered.size() == steps.size(); }));
  EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3}));
  for (const auto& step : steps) {
    EXPECT_EQ(step.call.error().name(), QLatin1String(step.error));
  }
}

TEST_F(AddInServingTest, AClientMayHoldAThousandAndTwentyFourObjects) {
  std::vector<QDBusPendingCall> creations;
  for (int i = 0; i < kObjectsPerClient; ++i) {
    // All requests go out before any reply is awaited, which also puts a burst of 1024 open calls
    // on the factory.
    creations.push_back(Send(host_, QLatin1String(kFactoryPath), kFactory, "CreateInstance"));
  }
  ASSERT_TRUE(Within(60000, [&] { return AllFinished(creations); }));
  for (const auto& creation : creations) {
    ASSERT_FALSE(creation.isError()) << creation.error().message().toStdString();
  }

  // This is request number 1025 from the same client.
  const QDBusMessage refused = Call(QLatin1String(kFactoryPath), kFactory, "CreateInstance");
  EXPECT_EQ(refused.errorName(), QLatin1String(kTooManyObjects));
  EXPECT_FALSE(refused.errorMessage().isEmpty());

  // The limit is each client's own, and a released object makes room again.
  QDBusConnection other = session_->Connect(QStringLiteral("other"));
  EXPECT_FALSE(CreateInstance(other).isEmpty());
  // The reply's argument already holds the object path in the right type, so it can be handed to
  // Release as it is.
  const QVariant first = creations.front().reply().arguments().value(0);
  ASSERT_EQ(Call(QLatin1String(kFactoryPath), kFactory, "Release", {first}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_FALSE(CreateInstance().isEmpty());
  other = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

}  // namespace
}  // namespace tarvix
