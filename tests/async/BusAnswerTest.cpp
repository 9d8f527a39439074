#include <gtest/gtest.h>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <exception>
#include <optional>
#include <string>

#include "Async.h"
#include "BusAnswer.h"
#include "BusPair.h"
#include "CallError.h"
#include "HeldCalls.h"

namespace tarvix {
namespace {

constexpr char kLate[] = "The peer did not answer in time.";
constexpr char kNoReply[] = "org.freedesktop.DBus.Error.NoReply";
// A limit that no test reaches: the wait ends with the answer.
constexpr int kNoLimitMs = 600000;

// How the awaited call ended, as the step that awaited it saw it.
struct Outcome {
  bool ended = false;
  bool answered = false;
  std::string errorName;
  std::string errorMessage;
};

Async<> AwaitAnswer(QDBusPendingCall call, int limitMs, Outcome& outcome) {
  try {
    co_await BusAnswer(call, limitMs, kLate);
    outcome.answered = true;
  } catch (const CallError& error) {
    outcome.errorName = error.Name();
    outcome.errorMessage = error.what();
  }
  outcome.ended = true;
}

enum class Peer { Answers, Fails, Holds };

struct AnswerCase {
  const char* name;
  Peer peer;
  const char* peerError;  // the error name the peer fails with
  int limitMs;
  int busLibraryLimitMs;
  const char* errorName;  // "" for an answer
  const char* errorMessage;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class BusAnswerTest : public BusPair, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BusAnswerTest, EndsTheWaitWithTheAnswerTheErrorOrTheLimit) {
  const AnswerCase& c = GetParam();
  HeldCalls peer(client_);
  const QDBusPendingReply<int> call = peer.CallFrom(server_, c.busLibraryLimitMs);
  Outcome outcome;
  Async<> step = AwaitAnswer(call, c.limitMs, outcome);
  step.Start([](std::exception_ptr) {});
  // A held call's wait may be over before the peer has it; the peers that answer wait for it.
  if (c.peer != Peer::Holds) {
    ASSERT_TRUE(ServeUntil([&] { return peer.Count() == 1; }));
    EXPECT_FALSE(outcome.ended);
    if (c.peer == Peer::Answers) {
      peer.Answer(0, {42});
    } else {
      peer.Fail(0, QLatin1String(c.peerError), QStringLiteral("Refused."));
    }
  }
  ASSERT_TRUE(ServeUntil([&] { return outcome.ended; }));
  EXPECT_EQ(outcome.answered, *c.errorName == '\0');
  EXPECT_EQ(outcome.errorName, c.errorName);
  EXPECT_EQ(outcome.errorMessage, c.errorMessage);
  if (outcome.answered) {
    EXPECT_EQ(call.value(), 42) << "the answer stays in the call for the step to read";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BusAnswerTest,
    testing::Values(
        AnswerCase{"Answered", Peer::Answers, "", kNoLimitMs, -1, "", ""},
        AnswerCase{"PeersOwnError", Peer::Fails, "com.example.Error.Refused", kNoLimitMs, -1,
                   "com.example.Error.Refused", "Refused."},
        // However it comes about, an answer that does not come is told in the awaiter's words.
        AnswerCase{"PeerSaysNoReply", Peer::Fails, kNoReply, kNoLimitMs, -1, kNoReply, kLate},
        AnswerCase{"PeerSaysTimeout", Peer::Fails, "org.freedesktop.DBus.Error.Timeout", kNoLimitMs,
                   -1, "org.freedesktop.DBus.Error.Timeout", kLate},
        AnswerCase{"NotWithinTheLimit", Peer::Holds, "", 1, -1, kNoReply, kLate},
        AnswerCase{"TheBusLibraryGivesUpFirst", Peer::Holds, "", kNoLimitMs, 1, kNoReply, kLate}),
    [](const auto& info) { return std::string(info.param.name); });

struct FinishedCase {
  const char* name;
  bool failed;
  const char* errorName;
};

void PrintTo(const FinishedCase& c, std::ostream* os) {
  *os << c.name;
}

class BusAnswerFinishedTest : public testing::TestWithParam<FinishedCase> {};

TEST_P(BusAnswerFinishedTest, AnAnswerAlreadyInIsTakenWithoutWaiting) {
  const FinishedCase& c = GetParam();
  const QDBusMessage answer =
      c.failed ? QDBusMessage::createError(QDBusError::AccessDenied, QStringLiteral("No."))
               : QDBusMessage::createMethodCall(
                     QStringLiteral("io.github.ombrel.tarvix.test"), QStringLiteral("/"),
                     QStringLiteral("io.github.ombrel.tarvix.test"), QStringLiteral("Ask"))
                     .createReply();
  Outcome outcome;
  Async<> step = AwaitAnswer(QDBusPendingCall::fromCompletedCall(answer), 1, outcome);
  step.Start([](std::exception_ptr) {});
  EXPECT_TRUE(outcome.ended) << "the step waited for an answer that was in already";
  EXPECT_EQ(outcome.errorName, c.errorName);
}

INSTANTIATE_TEST_SUITE_P(Finished, BusAnswerFinishedTest,
                         testing::Values(FinishedCase{"Answer", false, ""},
                                         FinishedCase{"Error", true,
                                                      "org.freedesktop.DBus.Error.AccessDenied"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Resumes the awaiting step no more: what a late answer finds after the limit, and what an answer
// finds after its step has been abandoned.
class BusAnswerAfterTheWaitTest : public BusPair {
 protected:
  // Answers the held call and serves events until the answer has reached the caller's watchers:
  // the step's would have had it first, had it still been watching.
  static bool AnswerAndDeliver(HeldCalls& peer, const QDBusPendingCall& call) {
    QDBusPendingCallWatcher watcher(call);
    bool delivered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { delivered = true; });
    peer.Answer(0, {42});
    return ServeUntil([&] { return delivered; });
  }
};

TEST_F(BusAnswerAfterTheWaitTest, AnAnswerAfterTheLimitResumesNothing) {
  HeldCalls peer(client_);
  const QDBusPendingCall call = peer.CallFrom(server_);
  int ends = 0;
  Outcome outcome;
  Async<> step = AwaitAnswer(call, 1, outcome);
  step.Start([&](std::exception_ptr) { ++ends; });
  ASSERT_TRUE(ServeUntil([&] { return outcome.ended && peer.Count() == 1; }));
  EXPECT_EQ(outcome.errorName, kNoReply);
  ASSERT_TRUE(AnswerAndDeliver(peer, call));
  EXPECT_EQ(ends, 1);
}

TEST_F(BusAnswerAfterTheWaitTest, AnAnswerToAnAbandonedStepResumesNothing) {
  HeldCalls peer(client_);
  const QDBusPendingCall call = peer.CallFrom(server_);
  bool ended = false;
  Outcome outcome;
  {
    Async<> step = AwaitAnswer(call, kNoLimitMs, outcome);
    step.Start([&](std::exception_ptr) { ended = true; });
    ASSERT_TRUE(ServeUntil([&] { return peer.Count() == 1; }));
  }
  ASSERT_TRUE(AnswerAndDeliver(peer, call));
  EXPECT_FALSE(outcome.ended);
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace tarvix
