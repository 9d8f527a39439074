/*
 * Sends calls over a bus to an object whose CallQueue runs a coroutine for each Run, and checks
 * when the steps run and how the calls are answered. A Gate or a HeldCalls peer can hold a step at
 * its wait until the calls have arrived; the test then lets it go on or destroys the queue. The
 * log records what the steps did and AnswerOrder what the client heard, which comes later, as
 * events are served.
 */
#include <gtest/gtest.h>

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Async.h"
#include "BusAnswer.h"
#include "BusPair.h"
#include "CallError.h"
#include "CallQueue.h"
#include "Gate.h"
#include "HeldCalls.h"
#include "QueuedObject.h"

namespace tarvix {
namespace {

constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
constexpr char kFailed[] = "org.freedesktop.DBus.Error.Failed";

using Log = std::vector<std::string>;

// The order in which the client hears the answers to its calls.
class AnswerOrder {
 public:
  // Numbers the calls from 0 in the order they are watched, whatever number they carry themselves:
  // the size is read before the watcher is added.
  void Watch(const QDBusPendingCall& call) {
    const int number = static_cast<int>(watchers_.size());
    watchers_.push_back(std::make_unique<QDBusPendingCallWatcher>(call));
    QObject::connect(watchers_.back().get(), &QDBusPendingCallWatcher::finished,
                     [this, number] { answered.push_back(number); });
  }
  bool AllIn() const { return answered.size() == watchers_.size(); }

  std::vector<int> answered;

 private:
  std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers_;
};

// The steps of call `number`: it waits for `gate` between its beginning and its end.
Async<> LoggedStep(int number, Gate& gate, Log& log) {
  log.push_back("begins " + std::to_string(number));
  co_await gate;
  log.push_back("ends " + std::to_string(number));
}

struct OrderCase {
  const char* name;
  std::array<int, 3> opening;  // the order in which the calls' waits end
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class CallQueueOrderTest : public BusPair, public testing::WithParamInterface<OrderCase> {};

TEST_P(CallQueueOrderTest, ServesOneCallAtATimeInTheOrderTheyCame) {
  // Declared before the object, so that the gates and the log outlive the queued steps, which hold
  // references to them.
  std::array<Gate, 3> gates;
  Log log;
  QueuedObject object(server_,
                      [&](int number) { return LoggedStep(number, gates.at(number), log); });
  std::vector<QDBusPendingCall> calls;
  AnswerOrder order;
  for (int number = 0; number < 3; ++number) {
    calls.push_back(object.SendRun(client_, number));
    order.Watch(calls.back());
  }
  ASSERT_TRUE(ServeUntil([&] { return object.received == 3; }));
  // Run has built all three coroutines by now, but building one runs none of its body: only the
  // first has been started.
  EXPECT_EQ(log, (Log{"begins 0"})) << "the later calls began before the first had ended";
  EXPECT_TRUE(object.Queue().IsBusy());

  // In LastFirst, gates 2 and 1 open with nobody waiting and merely stay open. Gate 0 then resumes
  // step 0, and steps 1 and 2 pass straight through when their turn comes, so the log is the same
  // as for InTurn.
  for (const int number : GetParam().opening) {
    gates.at(number).Open();
  }
  ASSERT_TRUE(ServeUntil([&] { return order.AllIn(); }));
  EXPECT_EQ(log, (Log{"begins 0", "ends 0", "begins 1", "ends 1", "begins 2", "ends 2"}));
  EXPECT_EQ(order.answered, (std::vector<int>{0, 1, 2}));
  for (const QDBusPendingCall& call : calls) {
    EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
  }
  EXPECT_FALSE(object.Queue().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Openings, CallQueueOrderTest,
                         testing::Values(OrderCase{"InTurn", {0, 1, 2}},
                                         OrderCase{"LastFirst", {2, 1, 0}},
                                         OrderCase{"MiddleFirst", {1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  bool afterAWait;
  bool callError;  // a CallError, or some other exception
  const char* errorName;
  const char* errorMessage;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// The exception ends the coroutine, at once or after the wait, and the queue turns it into the
// call's error reply: a CallError keeps its own name, while the runtime_error comes out as the
// bus's Failed with its what() as the message.
Async<> FailingStep(const FailureCase& c, Gate& gate, Log& log) {
  log.push_back("begins 0");
  if (c.afterAWait) {
    co_await gate;
  }
  if (c.callError) {
    throw CallError("com.example.Error.Refused", "Refused.");
  }
  throw std::runtime_error("Out of paper.");
}

// The co_return makes this a coroutine, though it waits for nothing.
Async<> ServedStep(Log& log) {
  log.push_back("begins 1");
  co_return;
}

class CallQueueFailureTest : public BusPair, public testing::WithParamInterface<FailureCase> {};

TEST_P(CallQueueFailureTest, AFailingStepAnswersItsCallWithItsErrorAndTheNextCallIsServed) {
  const FailureCase& c = GetParam();
  Gate gate;
  Log log;
  QueuedObject object(server_, [&](int number) {
    return number == 0 ? FailingStep(c, gate, log) : ServedStep(log);
  });
  AnswerOrder order;
  const QDBusPendingCall failing = object.SendRun(client_, 0);
  order.Watch(failing);
  const QDBusPendingCall next = object.SendRun(client_, 1);
  order.Watch(next);
  ASSERT_TRUE(ServeUntil([&] { return object.received == 2; }));
  gate.Open();
  ASSERT_TRUE(ServeUntil([&] { return order.AllIn(); }));

  EXPECT_EQ(failing.error().name().toStdString(), c.errorName);
  EXPECT_EQ(failing.error().message().toStdString(), c.errorMessage);
  EXPECT_FALSE(next.isError()) << next.error().message().toStdString();
  EXPECT_EQ(order.answered, (std::vector<int>{0, 1}));
  EXPECT_EQ(log, (Log{"begins 0", "begins 1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CallQueueFailureTest,
    testing::Values(
        FailureCase{"CallErrorAtOnce", false, true, "com.example.Error.Refused", "Refused."},
        FailureCase{"CallErrorAfterAWait", true, true, "com.example.Error.Refused", "Refused."},
        FailureCase{"OtherExceptionAtOnce", false, false, kFailed, "Out of paper."},
        FailureCase{"OtherExceptionAfterAWait", true, false, kFailed, "Out of paper."}),
    [](const auto& info) { return std::string(info.param.name); });

using CallQueueTest = BusPair;

// Waits for the held peer's answer to a call of its own, which it puts in `awaited`.
Async<> AwaitsThePeer(int number, HeldCalls& peer, const QDBusConnection& server,
                      std::optional<QDBusPendingCall>& awaited, Log& log) {
  log.push_back("begins " + std::to_string(number));
  // Stored before the wait, so that the test can still watch this call once the step is gone.
  awaited = peer.CallFrom(server);
  co_await BusAnswer(*awaited, 600000, "The peer did not answer in time.");
  log.push_back("ends " + std::to_string(number));
}

TEST_F(CallQueueTest, WhenTheObjectGoesWhileACallWaitsItsCallsAreAnsweredAndItsStepsAbandoned) {
  HeldCalls peer(client_);
  std::optional<QDBusPendingCall> awaited;
  Log log;
  QueuedObject object(
      server_, [&](int number) { return AwaitsThePeer(number, peer, server_, awaited, log); });
  AnswerOrder order;
  const QDBusPendingCall waiting = object.SendRun(client_, 0);
  order.Watch(waiting);
  const QDBusPendingCall queued = object.SendRun(client_, 1);
  order.Watch(queued);
  // The first count says that both calls have reached the object, the second that step 0 has made
  // its own call to the peer, so it is waiting when the queue goes.
  ASSERT_TRUE(ServeUntil([&] { return object.received == 2 && peer.Count() == 1; }));

  object.DestroyQueue();
  ASSERT_TRUE(ServeUntil([&] { return order.AllIn(); }));
  for (const QDBusPendingCall& call : {waiting, queued}) {
    EXPECT_EQ(call.error().name(), QLatin1String(kUnknownObject));
    EXPECT_EQ(call.error().message(), QLatin1String(QueuedObject::kGoneMessage));
  }

  // The answer that the abandoned step waited for finds nobody to resume.
  ASSERT_TRUE(awaited);
  QDBusPendingCallWatcher answer(*awaited);
  bool delivered = false;
  QObject::connect(&answer, &QDBusPendingCallWatcher::finished, [&] { delivered = true; });
  peer.Answer(0, {42});
  ASSERT_TRUE(ServeUntil([&] { return delivered; }));
  // No "ends 0", so the abandoned step was not resumed, and no "begins 1", so the queued one was
  // never started.
  EXPECT_EQ(log, (Log{"begins 0"}));
}

TEST_F(CallQueueTest, TheClosingCallIsAnsweredInItsTurnAndTheCallsAfterItOnlyWhenTheObjectGoes) {
  Gate gate;
  Log log;
  // Both steps share one gate, which stays open once opened. Step 1 would run to its end if it
  // were served, so its absence from the log shows that the queue held it back.
  QueuedObject object(server_, [&](int number) { return LoggedStep(number, gate, log); });
  AnswerOrder order;
  const QDBusPendingCall before = object.SendRun(client_, 0);
  order.Watch(before);
  const QDBusPendingCall closing = object.SendClose(client_);
  order.Watch(closing);
  const QDBusPendingCall after = object.SendRun(client_, 1);
  order.Watch(after);
  ASSERT_TRUE(ServeUntil([&] { return object.received == 3; }));
  EXPECT_FALSE(object.closed);

  gate.Open();
  // Not AllIn: the third call gets no answer while the queue lives, and the wait would run into
  // the fail-safe.
  ASSERT_TRUE(ServeUntil([&] { return order.answered.size() == 2; }));
  // Positions in the order of watching: 1 is the closing call, and the Run call numbered 1 is 2
  // here.
  EXPECT_EQ(order.answered, (std::vector<int>{0, 1}));
  EXPECT_FALSE(before.isError());
  EXPECT_FALSE(closing.isError());
  EXPECT_TRUE(object.closed);
  EXPECT_TRUE(object.Queue().IsClosed());

  object.DestroyQueue();
  ASSERT_TRUE(ServeUntil([&] { return order.AllIn(); }));
  EXPECT_EQ(after.error().name(), QLatin1String(kUnknownObject));
  EXPECT_EQ(log, (Log{"begins 0", "ends 0"}));
}

}  // namespace
}  // namespace tarvix
