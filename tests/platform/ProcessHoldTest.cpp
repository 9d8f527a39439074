#include "ProcessHold.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvix {
namespace {

// Long enough for any quit already queued to have been handled; not a measurement.
constexpr int kSettle = 100;

// Each step runs from the event loop; the log shows which steps ran before the loop quit.
class LifetimeTest : public testing::Test {
 protected:
  /// Adds a step that runs `delayMs` after the previous one; a quit that the previous step
  /// caused has long been handled by then.
  void Step(std::string name, std::function<void()> action, int delayMs = 0) {
    steps_.push_back({delayMs, [this, name = std::move(name), action = std::move(action)] {
                        log_.push_back(name);
                        action();
                      }});
  }

  std::vector<std::string> Run() {
    RunFrom(0);
    // Only a test that is already broken ever needs this.
    QTimer::singleShot(5000, &context_, [this] {
      log_.push_back("gave up");
      QCoreApplication::quit();
    });
    QApplication::exec();
    return log_;
  }

  // Each step queues the next, so a quit that a step causes comes before the next step.
  void RunFrom(std::size_t index) {
    if (index < steps_.size()) {
      QTimer::singleShot(steps_[index].first, &context_, [this, index] {
        steps_[index].second();
        RunFrom(index + 1);
      });
    }
  }

  // Owns the queued calls, so none outlives the test.
  QObject context_;
  std::vector<std::pair<int, std::function<void()>>> steps_;
  std::vector<std::string> log_;
};

TEST_F(LifetimeTest, AHoldKeepsTheProcessAfterTheLastWindowClosesUntilItGoes) {
  auto window = std::make_unique<QWidget>();
  std::unique_ptr<ProcessHold> hold;
  Step("show", [&] {
    window->show();
    hold = std::make_unique<ProcessHold>();
  });
  Step("close", [&] { window->close(); });
  Step(
      "still running", [&] { EXPECT_EQ(ProcessHold::Count(), 1); }, kSettle);
  Step("release", [&] { hold.reset(); });
  Step(
      "after release", [] {}, kSettle);
  EXPECT_EQ(Run(), (std::vector<std::string>{"show", "close", "still running", "release"}));
}

TEST_F(LifetimeTest, AnOpenWindowKeepsTheProcessAfterTheLastHoldGoes) {
  auto window = std::make_unique<QWidget>();
  auto hold = std::make_unique<ProcessHold>();
  Step("show", [&] { window->show(); });
  Step("release", [&] { hold.reset(); });
  Step(
      "still running", [] {}, kSettle);
  Step("close", [&] { window->close(); });
  Step(
      "after close", [] {}, kSettle);
  EXPECT_EQ(Run(), (std::vector<std::string>{"show", "release", "still running", "close"}));
}

// The add-in's start: automation objects arrive before any window, and the last one to go
// ends the process.
TEST_F(LifetimeTest, WithoutAnyWindowTheLastHoldEndsTheProcess) {
  std::vector<std::unique_ptr<ProcessHold>> holds;
  Step("hold twice", [&] {
    holds.push_back(std::make_unique<ProcessHold>());
    holds.push_back(std::make_unique<ProcessHold>());
  });
  Step("release one", [&] { holds.pop_back(); });
  Step(
      "still running", [] { EXPECT_EQ(ProcessHold::Count(), 1); }, kSettle);
  Step("release the other", [&] { holds.pop_back(); });
  Step(
      "after release", [] {}, kSettle);
  EXPECT_EQ(Run(), (std::vector<std::string>{"hold twice", "release one", "still running",
                                             "release the other"}));
}

TEST_F(LifetimeTest, WithoutAHoldTheLastWindowEndsTheProcess) {
  auto window = std::make_unique<QWidget>();
  Step("show", [&] { window->show(); });
  Step("close", [&] { window->close(); });
  Step(
      "after close", [] {}, kSettle);
  EXPECT_EQ(Run(), (std::vector<std::string>{"show", "close"}));
}

}  // namespace
}  // namespace tarvix
