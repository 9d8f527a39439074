/*
 * Drives coroutines by hand and checks when their steps run, where a value or an exception ends up
 * and what happens to steps that are dropped while they wait. A Gate holds a coroutine at its
 * co_await until the test opens it, and Open runs the waiting steps before it returns, so checks
 * can follow directly. Most coroutines take references to the test's gate, log or flags; these are
 * declared before the call that uses them and so outlive it. The later tests hand such calls to
 * AsyncRuns, which owns them until they end or are abandoned.
 */
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Async.h"
#include "AsyncRuns.h"
#include "CallError.h"
#include "Gate.h"

namespace tarvix {
namespace {

// How Inner finishes once it is past its gate, so that one coroutine serves for a value and for
// both kinds of failure.
enum class Ending { Returns, ThrowsCallError, ThrowsOther };

// Sets its flag when the coroutine frame that holds it goes.
struct FrameWatch {
  bool* gone;
  ~FrameWatch() { *gone = true; }
};

// With a null gate it runs straight through; otherwise it stops between its two log entries, which
// lets a test see from the log how far it came.
Async<int> Inner(Gate* gate, Ending ending, std::vector<std::string>& log) {
  log.push_back("inner begins");
  if (gate) {
    co_await *gate;
  }
  log.push_back("inner goes on");
  switch (ending) {
    case Ending::ThrowsCallError:
      throw CallError("com.example.Error.Refused", "Refused.");
    case Ending::ThrowsOther:
      throw std::runtime_error("Out of paper.");
    case Ending::Returns:
      break;
  }
  co_return 7;
}

// What the awaiting coroutine saw: the value, or the failure rethrown at its co_await.
struct Seen {
  // Stays empty when the awaited steps fail, since the exception leaves the co_await before the
  // assignment.
  std::optional<int> value;
  std::string failure;
};

// Keeps a CallError by its name and any other exception by its text, so the failure seen tells
// which kind arrived. The last entry is logged in either case, because both are caught here.
Async<> Outer(Gate* gate, Ending ending, std::vector<std::string>& log, Seen& seen) {
  try {
    seen.value = co_await Inner(gate, ending, log);
  } catch (const CallError& error) {
    seen.failure = error.Name();
  } catch (const std::exception& error) {
    seen.failure = error.what();
  }
  log.push_back("outer ends");
}

struct EndingCase {
  const char* name;
  bool waits;  // whether the inner steps wait for a gate before they end
  Ending ending;
  std::optional<int> value;
  const char* failure;
};

class AsyncEndingTest : public testing::TestWithParam<EndingCase> {};

// Runs each ending twice, with and without a wait, since steps that end at once and steps that are
// resumed later must look the same to the one who awaits them.
TEST_P(AsyncEndingTest, TheAwaitingStepGetsTheValueOrTheFailureAndEndsOnce) {
  const EndingCase& c = GetParam();
  Gate gate;
  std::vector<std::string> log;
  Seen seen;
  int ends = 0;
  std::exception_ptr failure;
  Async<> call = Outer(c.waits ? &gate : nullptr, c.ending, log, seen);
  call.Start([&](std::exception_ptr error) {
    ++ends;
    failure = error;
  });
  // Without a wait the callback has already run inside Start. With one it must not have run yet.
  EXPECT_EQ(ends, c.waits ? 0 : 1);
  if (c.waits) {
    EXPECT_EQ(log, (std::vector<std::string>{"inner begins"}));
    // Resumes Inner; its end resumes Outer, and the end of Outer calls the callback, all before
    // Open returns.
    gate.Open();
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(failure) << "the failure was caught where it was awaited";
  EXPECT_EQ(seen.value, c.value);
  EXPECT_EQ(seen.failure, c.failure);
  EXPECT_EQ(log, (std::vector<std::string>{"inner begins", "inner goes on", "outer ends"}));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AsyncEndingTest,
    testing::Values(EndingCase{"ValueAtOnce", false, Ending::Returns, 7, ""},
                    EndingCase{"ValueAfterAWait", true, Ending::Returns, 7, ""},
                    EndingCase{"CallErrorAtOnce", false, Ending::ThrowsCallError, std::nullopt,
                               "com.example.Error.Refused"},
                    EndingCase{"CallErrorAfterAWait", true, Ending::ThrowsCallError, std::nullopt,
                               "com.example.Error.Refused"},
                    EndingCase{"OtherExceptionAtOnce", false, Ending::ThrowsOther, std::nullopt,
                               "Out of paper."},
                    EndingCase{"OtherExceptionAfterAWait", true, Ending::ThrowsOther, std::nullopt,
                               "Out of paper."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncTest, AFailureThatNoStepCatchesReachesTheOneWhoStartedTheCall) {
  Gate gate;
  std::vector<std::string> log;
  std::exception_ptr failure;
  // Started directly, with no coroutine around it to catch the failure, so the exception can only
  // go to the callback.
  Async<int> call = Inner(&gate, Ending::ThrowsCallError, log);
  call.Start([&](std::exception_ptr error) { failure = error; });
  gate.Open();
  // Must stop the test when there is no failure, as rethrowing a null exception_ptr is undefined.
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const CallError& error) {
    EXPECT_EQ(error.Name(), "com.example.Error.Refused");
    EXPECT_STREQ(error.what(), "Refused.");
  }
}

// Takes the call by reference, so the test keeps owning it and can begin it well before it is
// awaited here.
Async<> AwaitLater(Async<int>& begun, std::vector<std::string>& log, Seen& seen) {
  log.push_back("awaits");
  seen.value = co_await begun;
}

struct BeginCase {
  const char* name;
  bool endsBeforeItIsAwaited;
};

class AsyncBeginTest : public testing::TestWithParam<BeginCase> {};

TEST_P(AsyncBeginTest, BegunStepsRunToTheirFirstWaitAndGiveTheirResultWhenAwaited) {
  Gate gate;
  std::vector<std::string> log;
  Seen seen;
  Async<int> begun = Inner(&gate, Ending::Returns, log);
  // Runs the steps up to the gate although nobody awaits them yet.
  begun.Begin();
  EXPECT_EQ(log, (std::vector<std::string>{"inner begins"}));
  if (GetParam().endsBeforeItIsAwaited) {
    gate.Open();
  }
  bool ended = false;
  Async<> awaiting = AwaitLater(begun, log, seen);
  awaiting.Start([&](std::exception_ptr) { ended = true; });
  // In the case that opened the gate earlier nothing waits any more and this changes nothing. In
  // the other it resumes the begun steps, which then hand 7 to the one awaiting them.
  gate.Open();
  EXPECT_TRUE(ended);
  EXPECT_EQ(seen.value, 7);
  // Only the count is compared, because the order differs: "awaits" comes last when the steps
  // ended early and second when they did not. Steps that ran twice would add entries.
  EXPECT_EQ(log.size(), 3) << "the begun steps ran once";
}

INSTANTIATE_TEST_SUITE_P(Begun, AsyncBeginTest,
                         testing::Values(BeginCase{"EndsBeforeItIsAwaited", true},
                                         BeginCase{"EndsWhileAwaited", false}),
                         [](const auto& info) { return std::string(info.param.name); });

Async<> WaitsInside(Gate& gate, bool& innerGone, std::vector<std::string>& log) {
  // The lambda takes what it needs as parameters, which are kept in the coroutine's frame;
  // captures would stay behind in the lambda object.
  co_await [](Gate& gate, bool& gone, std::vector<std::string>& log) -> Async<> {
    const FrameWatch watch{&gone};
    co_await gate;
    log.push_back("inner goes on");
  }(gate, innerGone, log);
  log.push_back("outer goes on");
}

TEST(AsyncTest, DestroyingAWaitingCallAbandonsTheRestOfItsStepsAndFreesItsFrames) {
  Gate gate;
  bool innerGone = false;
  bool ended = false;
  std::vector<std::string> log;
  {
    Async<> call = WaitsInside(gate, innerGone, log);
    call.Start([&](std::exception_ptr) { ended = true; });
    // Makes sure that the call really is held at the gate, since otherwise the checks after the
    // block would say nothing about a waiting call.
    ASSERT_TRUE(gate.IsAwaited());
  }
  // Leaving the block destroys the outer frame, and the inner one it awaits must go with it.
  // Neither the callback nor the steps after the wait may run.
  EXPECT_TRUE(innerGone);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(log.empty());
}

Async<> Steps(Gate& gate, bool& ended, [[maybe_unused]] FrameWatch watch) {
  co_await gate;
  ended = true;
}

TEST(AsyncRuns, KeepsStepsUntilTheyEndAndAbandonsThoseThatStillWait) {
  Gate first;
  Gate second;
  bool firstEnded = false;
  bool secondEnded = false;
  bool firstGone = false;
  bool secondGone = false;
  {
    // Stands in a block of its own so that it goes while the second steps still wait and both
    // gates still exist.
    AsyncRuns runs;
    runs.Start(Steps(first, firstEnded, FrameWatch{&firstGone}));
    runs.Start(Steps(second, secondEnded, FrameWatch{&secondGone}));
    EXPECT_EQ(runs.Running(), 2U);
    // Ends the first steps, and they leave the count before Open returns; the second ones are not
    // touched.
    first.Open();
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(firstGone) << "steps that ended are let go at once";
    EXPECT_EQ(runs.Running(), 1U);
  }
  EXPECT_FALSE(secondEnded);
  EXPECT_TRUE(secondGone) << "steps that still wait go with their owner";
}

TEST(AsyncRuns, AbandonsThoseThatStillWaitAndStartsAfresh) {
  Gate first;
  Gate second;
  bool firstEnded = false;
  bool secondEnded = false;
  bool firstGone = false;
  bool secondGone = false;
  AsyncRuns runs;
  runs.Start(Steps(first, firstEnded, FrameWatch{&firstGone}));
  // Drops the waiting steps but leaves `runs` fit for use: the next Start must work as on a new
  // one.
  runs.AbandonAll();
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(runs.Running(), 0U);
  runs.Start(Steps(second, secondEnded, FrameWatch{&secondGone}));
  second.Open();
  EXPECT_FALSE(firstEnded);
  EXPECT_TRUE(secondEnded);
  EXPECT_TRUE(secondGone);
}

Async<> EndsAtOnce(bool& ran) {
  ran = true;
  // Without a co_return or co_await the function would not be a coroutine at all.
  co_return;
}

TEST(AsyncRuns, StepsThatNeverWaitEndInsideStart) {
  AsyncRuns runs;
  bool ran = false;
  // The steps are over before Start returns, so Start must let them go itself and leave nothing
  // counted as running.
  runs.Start(EndsAtOnce(ran));
  EXPECT_TRUE(ran);
  EXPECT_EQ(runs.Running(), 0U);
}

}  // namespace
}  // namespace tarvix
