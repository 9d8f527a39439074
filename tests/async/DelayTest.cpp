// Delay, which a coroutine awaits in a thread that goes on serving others meanwhile.
#include <gtest/gtest.h>

#include <QTest>
#include <exception>
#include <string>
#include <vector>

#include "Async.h"
#include "Delay.h"

namespace tarvix {
namespace {

// Long enough that the test's own steps run before it has passed on any machine.
constexpr int kLongMs = 60000;
constexpr int kWaitMs = 20000;

Async<> Waits(int ms, std::vector<std::string>& log, const char* name) {
  co_await Delay(ms);
  log.emplace_back(name);
}

struct DelayCase {
  const char* name;
  int ms;
  /// Whether it has gone on before the thread has run its events.
  bool atOnce;
};

class DelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayTest, GoesOnOnceItsTimeHasPassedWhileTheThreadServesOthers) {
  const DelayCase& c = GetParam();
  std::vector<std::string> log;
  bool ended = false;
  Async<> steps = Waits(c.ms, log, "went on");
  steps.Start([&](std::exception_ptr) { ended = true; });
  EXPECT_EQ(ended, c.atOnce);
  EXPECT_EQ(Delay::Waiting(), c.atOnce ? 0 : 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kWaitMs));
  EXPECT_EQ(log, std::vector<std::string>{"went on"});
  EXPECT_EQ(Delay::Waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayTest,
                         testing::Values(DelayCase{"Some", 5, false}, DelayCase{"None", 0, true},
                                         DelayCase{"LessThanNone", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayTest, AbandonedWithItsCoroutineItNeverGoesOn) {
  std::vector<std::string> log;
  {
    Async<> abandoned = Waits(1, log, "abandoned");
    abandoned.Start([](std::exception_ptr) {});
    EXPECT_EQ(Delay::Waiting(), 1);
  }
  EXPECT_EQ(Delay::Waiting(), 0);
  // Its time passes before that of a later, longer delay.
  Async<> later = Waits(20, log, "later");
  later.Start([](std::exception_ptr) {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, kWaitMs));
  EXPECT_EQ(log, std::vector<std::string>{"later"});
}

TEST(DelayTest, ALongDelayStillWaitsAfterTheThreadHasServedItsEvents) {
  std::vector<std::string> log;
  Async<> steps = Waits(kLongMs, log, "went on");
  steps.Start([](std::exception_ptr) {});
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Delay::Waiting(), 1);
}

}  // namespace
}  // namespace tarvix
