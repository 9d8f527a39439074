/*
 * Drives TVXClass against a fake host and checks which host operations it asks for, in which
 * order, and what state it keeps when one fails. The fake application, menu, item list and menu
 * line all write into one HostLog, which can also make a chosen operation throw or leave a
 * question unanswered. RunToEnd turns the asynchronous connect and disconnect calls into plain
 * ones. Clicks are made by calling AfterClick on the handler that the log received from
 * ConnectEvents, and CountingBuilder notes the show requests that result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AddInErrors.h"
#include "BuilderWindow.h"
#include "CallError.h"
#include "Delay.h"
#include "TVXClass.h"
#include "TVXEvents.h"
#include "VBAddInMenu.h"
#include "VBApplication.h"
#include "VBMenuItems.h"
#include "VBMenuLine.h"

namespace tarvix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Only an upper bound for a failing run; the wait ends as soon as its condition holds.
constexpr int kWaitMs = 20000;

// A host that writes every operation into one log and fails the operation it is told to. It holds
// only weak references to what it hands out, so tests can see who keeps them alive.
struct HostLog {
  std::vector<std::string> calls;
  std::string failing;  // "AddInMenu", "MenuItems", "Add", "Remove", "ConnectEvents", ...
  int failAfter = 0;    // how many calls of that operation succeed first
  bool returnsNothing = false;
  std::string dialect = "vb4";  // what the application answers for its Basic
  bool paneHangs = false;       // the application never answers for its code pane
  int paneWaits = 0;            // how many of those questions still wait
  std::vector<std::weak_ptr<VBMenuLine>> items;
  // Strong references, unlike items: the add-in hands these in. A test that checks whether the
  // add-in lets go of its handler has to clear this list first.
  std::vector<std::shared_ptr<TVXEvents>> handlers;

  // The call is logged before it can fail, so a failing step is the last entry of its own
  // operation. failAfter counts down only on the chosen operation: with 1, the first call passes
  // and leaves 0, the second throws. From then on each further call throws too, until failing is
  // cleared.
  void Record(const std::string& operation, const std::string& detail = {}) {
    calls.push_back(detail.empty() ? operation : operation + " " + detail);
    if (operation == failing && failAfter-- <= 0) {
      throw CallError("com.example.Host.Failed", operation + " failed.");
    }
  }
};

class FakeMenuLine : public VBMenuLine {
 public:
  FakeMenuLine(HostLog& log, int number) : log_(log), number_(number) {}
  // The handler is stored before Record can throw, so a test can still reach it after a failed
  // ConnectEvents. The answer is derived from the item's number: item1 gives 101, which must come
  // back as "DisconnectEvents 101".
  Async<std::int32_t> ConnectEvents(std::shared_ptr<TVXEvents> handler) override {
    log_.handlers.push_back(handler);
    log_.Record("ConnectEvents", Name());
    co_return 100 + number_;
  }
  Async<> DisconnectEvents(std::int32_t connectionId) override {
    log_.Record("DisconnectEvents", std::to_string(connectionId));
    co_return;
  }
  std::string Name() const { return "item" + std::to_string(number_); }

 private:
  HostLog& log_;
  int number_;
};

// The cast holds because the menu lines in these tests all come from FakeMenuItems::Add.
std::string NameOf(const std::shared_ptr<VBMenuLine>& item) {
  return item ? static_cast<const FakeMenuLine&>(*item).Name() : "nothing";
}

class FakeMenuItems : public VBMenuItems {
 public:
  explicit FakeMenuItems(HostLog& log) : log_(log) {}
  Async<std::shared_ptr<VBMenuLine>> Add(std::string caption) override {
    log_.Record("Add", caption);
    if (log_.returnsNothing) {
      co_return nullptr;
    }
    // items is never shortened, so a number is not used twice: after item1 is removed, the next
    // one is item2.
    auto item = std::make_shared<FakeMenuLine>(log_, static_cast<int>(log_.items.size()) + 1);
    log_.items.push_back(item);
    co_return item;
  }
  // Only logged. The item itself lives on for as long as somebody else holds it, which is what the
  // lifetime test looks at.
  Async<> Remove(std::shared_ptr<VBMenuLine> item) override {
    log_.Record("Remove", NameOf(item));
    co_return;
  }

 private:
  HostLog& log_;
};

class FakeAddInMenu : public VBAddInMenu {
 public:
  explicit FakeAddInMenu(HostLog& log) : log_(log) {}
  // Every call makes a new object. Nothing is lost by that, because the log holds all the state.
  Async<std::shared_ptr<VBMenuItems>> MenuItems() override {
    log_.Record("MenuItems");
    co_return std::make_shared<FakeMenuItems>(log_);
  }

 private:
  HostLog& log_;
};

class FakeApplication : public VBApplication {
 public:
  explicit FakeApplication(HostLog& log) : log_(log) {}
  Async<std::shared_ptr<VBAddInMenu>> AddInMenu() override {
    log_.Record("AddInMenu");
    co_return std::make_shared<FakeAddInMenu>(log_);
  }
  Async<std::string> Dialect() override {
    log_.Record("Dialect");
    co_return log_.dialect;
  }
  // Asked at the call, as the host on the bus is.
  Async<std::shared_ptr<VBCodePane>> ActiveCodePane() override {
    // This function has no co_return, so it is no coroutine and its body runs at the call. The
    // question is in the log even if the returned task is never awaited.
    log_.Record("ActiveCodePane");
    return log_.paneHangs ? NeverAnswered(log_) : NoPane();
  }
  static Async<std::shared_ptr<VBCodePane>> NoPane() { co_return nullptr; }
  static Async<std::shared_ptr<VBCodePane>> NeverAnswered(HostLog& log) {
    // Counts the coroutine bodies that have started and still exist. The destructor runs when a
    // suspended coroutine is destroyed, so paneWaits falls exactly when the asker drops its
    // question.
    struct Waiting {
      int& count;
      explicit Waiting(int& waits) : count(++waits) {}
      ~Waiting() { --count; }
    } waiting(log.paneWaits);
    // Nobody keeps the handle to resume it, so destroying the coroutine is the only way out of
    // here.
    co_await std::suspend_always();
    co_return nullptr;
  }

 private:
  HostLog& log_;
};

// Runs a call of the add-in to its end, which the fake host never makes wait, and rethrows its
// failure.
void RunToEnd(Async<> call) {
  // The callback refers to these locals, so it has to run inside Start. A call still waiting
  // afterwards is a mistake in the test setup and is reported as logic_error, which ErrorOf does
  // not catch.
  bool ended = false;
  std::exception_ptr failure;
  call.Start([&](std::exception_ptr error) {
    ended = true;
    failure = error;
  });
  if (!ended) {
    throw std::logic_error("the call waits for a host that answers at once");
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

// Stands in for the dialog without opening one. It reads the host's log to note its length at each
// show request, which puts host questions and show requests into one order.
class CountingBuilder : public BuilderWindow {
 public:
  explicit CountingBuilder(const HostLog& log) : log_(log) {}
  void Show(const BuilderRequest& request) override {
    shows.push_back(request.Language.value());
    callsBefore.push_back(log_.calls.size());
  }
  bool IsOpen() const override { return open; }
  /// Whether the dialog is loaded already, which the show requests do not change here.
  bool open = false;
  std::vector<Dialect> shows;
  /// How many operations the host had been asked for when each show request came.
  std::vector<std::size_t> callsBefore;

 private:
  const HostLog& log_;
};

class TVXClassTest : public testing::Test {
 protected:
  // Runs `step` and gives the error name it failed with, or "" when it succeeded.
  template <class Step>
  static std::string ErrorOf(Step step) {
    // Only a CallError becomes a name. Other exceptions pass through and fail the test, so they
    // cannot be taken for an error of the host.
    try {
      step();
    } catch (const CallError& error) {
      return error.Name();
    }
    return {};
  }

  // Declared first because the builder and the application keep references to it. Members are
  // destroyed in reverse order, so the add-in goes first and the log last.
  HostLog log;
  CountingBuilder builder{log};
  std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>(log);
  std::unique_ptr<TVXClass> addIn = std::make_unique<TVXClass>(builder);
};

TEST_F(TVXClassTest, ConnectAddsTheItemTarvixAndConnectsTheHandlerToIt) {
  RunToEnd(addIn->ConnectAddIn(application));

  EXPECT_THAT(log.calls, ElementsAre("AddInMenu", "MenuItems", "Add Tarvix", "ConnectEvents item1",
                                     "Dialect"));
  ASSERT_EQ(log.handlers.size(), 1u);
  // The handler must know its item, since a click arrives without saying which item it belongs to.
  EXPECT_EQ(NameOf(log.handlers[0]->TVXMenuLine()), "item1");
}

TEST_F(TVXClassTest, DisconnectDropsTheConnectionBeforeItRemovesTheItem) {
  RunToEnd(addIn->ConnectAddIn(application));
  // Cleared so that the comparison below covers the disconnect alone.
  log.calls.clear();

  RunToEnd(addIn->DisconnectAddIn(0));

  EXPECT_THAT(log.calls,
              ElementsAre("DisconnectEvents 101", "AddInMenu", "MenuItems", "Remove item1"));
}

TEST_F(TVXClassTest, DisconnectIsTheSameForEveryMode) {
  // Zero, both signs and the two ends of the 16-bit range. Each mode gets its own log and add-in,
  // so no state passes from one round to the next.
  for (const std::int16_t mode : {0, 1, -1, 32767, -32768}) {
    HostLog modeLog;
    TVXClass modeAddIn(builder);
    RunToEnd(modeAddIn.ConnectAddIn(std::make_shared<FakeApplication>(modeLog)));
    RunToEnd(modeAddIn.DisconnectAddIn(mode));
    EXPECT_THAT(modeLog.calls, ElementsAre("AddInMenu", "MenuItems", "Add Tarvix",
                                           "ConnectEvents item1", "Dialect", "DisconnectEvents 101",
                                           "AddInMenu", "MenuItems", "Remove item1"))
        << "Mode " << mode;
  }
}

TEST_F(TVXClassTest, ASecondConnectAddsASecondItemAndMovesTheSameHandlerToIt) {
  RunToEnd(addIn->ConnectAddIn(application));
  RunToEnd(addIn->ConnectAddIn(application));

  ASSERT_EQ(log.handlers.size(), 2u);
  // One handler serves both connections, so after the second connect it names item2 for a click on
  // either item.
  EXPECT_EQ(log.handlers[0], log.handlers[1]);
  EXPECT_EQ(NameOf(log.handlers[1]->TVXMenuLine()), "item2");

  log.calls.clear();
  RunToEnd(addIn->DisconnectAddIn(0));
  // Only the latest item and its connection 102 are dropped; the add-in no longer refers to item1.
  EXPECT_THAT(log.calls,
              ElementsAre("DisconnectEvents 102", "AddInMenu", "MenuItems", "Remove item2"));
}

TEST_F(TVXClassTest, AfterClickMakesOneShowRequestPerClick) {
  RunToEnd(addIn->ConnectAddIn(application));
  log.handlers[0]->AfterClick();
  log.handlers[0]->AfterClick();
  EXPECT_EQ(builder.shows.size(), 2u);
}

// Asked before the builder loads, so that the answer comes in meanwhile.
TEST_F(TVXClassTest, EachClickAsksForTheCodePaneBeforeItsShowRequestAndConnectNever) {
  RunToEnd(addIn->ConnectAddIn(application));
  EXPECT_THAT(log.calls, testing::Not(testing::Contains("ActiveCodePane")));
  const std::size_t connected = log.calls.size();
  log.handlers[0]->AfterClick();
  log.handlers[0]->AfterClick();
  // Connecting makes 5 host calls, so the first show request must find 6 in the log and the second
  // 7. Had the builder been shown first, the counts would be 5 and 6.
  EXPECT_THAT(builder.callsBefore, ElementsAre(connected + 1, connected + 2));
  EXPECT_THAT(
      std::vector(log.calls.begin() + static_cast<std::ptrdiff_t>(connected), log.calls.end()),
      ElementsAre("ActiveCodePane", "ActiveCodePane"));
}

// The host has its answer to each click alone, and a series of clicks costs it one question.
TEST_F(TVXClassTest, OnAnOpenBuilderTheCodePaneIsAskedOnceAfterTheLastClickOfASeries) {
  // With the dialog loaded already there is no loading time to use, so the question is put off
  // until the clicks stop.
  builder.open = true;
  RunToEnd(addIn->ConnectAddIn(application));
  const std::size_t connected = log.calls.size();
  for (int click = 0; click < 3; ++click) {
    log.handlers[0]->AfterClick();
    EXPECT_EQ(log.calls.size(), connected) << "nothing asked at click " << click;
  }
  EXPECT_EQ(builder.shows.size(), 3u);
  // Waiting this way keeps the Qt event loop running, which the delay needs in order to fire. Once
  // no delay is pending, the question must have been asked.
  ASSERT_TRUE(QTest::qWaitFor([] { return Delay::Waiting() == 0; }, kWaitMs));
  EXPECT_THAT(
      std::vector(log.calls.begin() + static_cast<std::ptrdiff_t>(connected), log.calls.end()),
      ElementsAre("ActiveCodePane"));
}

TEST_F(TVXClassTest, AClickLetsGoOfTheQuestionThatTheLastClickStillWaitsFor) {
  log.paneHangs = true;
  RunToEnd(addIn->ConnectAddIn(application));
  for (int click = 0; click < 3; ++click) {
    log.handlers[0]->AfterClick();
  }
  // Three clicks asked three questions, yet one is left: each click destroyed the one before it.
  // The unanswered questions did not hold back the three show requests.
  EXPECT_EQ(log.paneWaits, 1);
  EXPECT_EQ(builder.shows.size(), 3u);
  addIn.reset();
  // The log's own references could keep the handler, and with it the last question, alive after
  // the add-in is gone.
  log.handlers.clear();
  EXPECT_EQ(log.paneWaits, 0);
}

// answer is what the host says; written is the dialect that the show request must then carry. With
// fails set, the host throws instead of giving the answer.
struct DialectCase {
  const char* name;
  std::string answer;
  bool fails;
  Dialect written;
};

// GoogleTest finds this overload by argument type and prints the name instead of the object's
// bytes.
void PrintTo(const DialectCase& c, std::ostream* os) {
  *os << c.name;
}

class TVXClassDialectTest : public TVXClassTest, public testing::WithParamInterface<DialectCase> {};

TEST_P(TVXClassDialectTest, TheBuilderThatAfterClickOpensWritesTheHostsBasicOrVb4) {
  const auto& c = GetParam();
  log.dialect = c.answer;
  if (c.fails) {
    log.failing = "Dialect";
  }
  EXPECT_EQ(ErrorOf([&] { RunToEnd(addIn->ConnectAddIn(application)); }), "")
      << "a host that does not say its Basic is still connected";
  // True for the failing host as well, because Record logs before it throws.
  EXPECT_EQ(log.calls.back(), "Dialect");
  ASSERT_EQ(log.handlers.size(), 1u);
  log.handlers[0]->AfterClick();
  EXPECT_THAT(builder.shows, ElementsAre(c.written));
}

// Names must match exactly, so capitals, an unknown name and an empty one all fall back to Vb4.
// HostFails carries "libreoffice" so that Vb4 can only come from the fallback, not from the
// answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, TVXClassDialectTest,
    testing::Values(DialectCase{"Vb4", "vb4", false, Dialect::Vb4},
                    DialectCase{"Vb6", "vb6", false, Dialect::Vb6},
                    DialectCase{"LibreOffice", "libreoffice", false, Dialect::LibreOffice},
                    DialectCase{"UnknownName", "vb7", false, Dialect::Vb4},
                    DialectCase{"NameInCapitals", "LIBREOFFICE", false, Dialect::Vb4},
                    DialectCase{"EmptyName", "", false, Dialect::Vb4},
                    DialectCase{"HostFails", "libreoffice", true, Dialect::Vb4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TVXClassTest, EachObjectsBuilderWritesTheBasicOfTheHostThatConnectedIt) {
  HostLog otherLog;
  otherLog.dialect = "libreoffice";
  TVXClass other(builder);
  log.dialect = "vb6";
  RunToEnd(addIn->ConnectAddIn(application));
  RunToEnd(other.ConnectAddIn(std::make_shared<FakeApplication>(otherLog)));

  // The clicks alternate, because both objects share one builder: a dialect remembered there would
  // make the third request LibreOffice instead of Vb6.
  log.handlers[0]->AfterClick();
  otherLog.handlers[0]->AfterClick();
  log.handlers[0]->AfterClick();
  EXPECT_THAT(builder.shows, ElementsAre(Dialect::Vb6, Dialect::LibreOffice, Dialect::Vb6));
}

TEST_F(TVXClassTest, ASecondConnectAsksAgainAndAFailureThenMeansVb4) {
  log.dialect = "libreoffice";
  RunToEnd(addIn->ConnectAddIn(application));
  log.failing = "Dialect";
  RunToEnd(addIn->ConnectAddIn(application));
  // The LibreOffice from the first connect must not survive, as the second host may be another
  // one.
  log.handlers.back()->AfterClick();
  EXPECT_THAT(builder.shows, ElementsAre(Dialect::Vb4));
}

// connectFirst chooses the call under test: true runs ConnectAddIn, false runs DisconnectAddIn on
// an object that was never connected. calls lists what the host may have been asked by then.
struct EmptyReferenceCase {
  const char* name;
  bool connectNothing;
  bool hostReturnsNothing;
  bool connectFirst;
  std::vector<std::string> calls;
};

void PrintTo(const EmptyReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class TVXClassEmptyReferenceTest : public TVXClassTest,
                                   public testing::WithParamInterface<EmptyReferenceCase> {};

TEST_P(TVXClassEmptyReferenceTest, FailsWithObjectNotSetAndKeepsTheStepsDone) {
  const auto& c = GetParam();
  log.returnsNothing = c.hostReturnsNothing;
  const std::string error = ErrorOf([&] {
    if (c.connectFirst) {
      RunToEnd(addIn->ConnectAddIn(c.connectNothing ? nullptr : application));
    } else {
      RunToEnd(addIn->DisconnectAddIn(0));
    }
  });
  EXPECT_EQ(error, kObjectNotSetError);
  // An empty list means that the missing reference was noticed before the host was asked anything.
  // When the host returns no item, the log stops at Add, without ConnectEvents or Dialect.
  EXPECT_EQ(log.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TVXClassEmptyReferenceTest,
    testing::Values(
        EmptyReferenceCase{"DisconnectNeverConnected", false, false, false, {}},
        EmptyReferenceCase{"ConnectWithNothing", true, false, true, {}},
        EmptyReferenceCase{
            "HostAddsNoItem", false, true, true, {"AddInMenu", "MenuItems", "Add Tarvix"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* operation;
  int failAfter;
  bool inDisconnect;
  std::vector<std::string> calls;  // of the failing call, up to and with the failing step
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.operation;
}

class TVXClassHostFailureTest : public TVXClassTest,
                                public testing::WithParamInterface<FailureCase> {};

TEST_P(TVXClassHostFailureTest, TheHostsErrorReachesTheCallerAndTheStepsBeforeItStayDone) {
  const auto& c = GetParam();
  if (c.inDisconnect) {
    RunToEnd(addIn->ConnectAddIn(application));
    log.calls.clear();
  }
  // Set only after the preparing connect, which needs the same operations and would otherwise fail
  // itself.
  log.failing = c.operation;
  log.failAfter = c.failAfter;

  const std::string error = ErrorOf([&] {
    c.inDisconnect ? RunToEnd(addIn->DisconnectAddIn(0))
                   : RunToEnd(addIn->ConnectAddIn(application));
  });

  EXPECT_EQ(error, "com.example.Host.Failed");
  EXPECT_EQ(log.calls, c.calls);
  // Once the host answers again, the add-in goes on from the state those steps left.
  log.failing.clear();
  log.calls.clear();
  // The add-in keeps its item before ConnectEvents has succeeded, and a failed disconnect does not
  // clear it; in both situations a later disconnect works. If connecting failed earlier, there is
  // no item, so disconnecting reports an object that is not set and asks the host nothing.
  if (c.inDisconnect || std::string(c.operation) == "ConnectEvents") {
    ASSERT_FALSE(log.handlers.empty());
    EXPECT_EQ(NameOf(log.handlers.back()->TVXMenuLine()), "item1");
    EXPECT_EQ(ErrorOf([&] { RunToEnd(addIn->DisconnectAddIn(0)); }), "");
  } else {
    EXPECT_EQ(ErrorOf([&] { RunToEnd(addIn->DisconnectAddIn(0)); }), kObjectNotSetError);
    EXPECT_THAT(log.calls, IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachOperation, TVXClassHostFailureTest,
    testing::Values(
        FailureCase{"AddInMenu", 0, false, {"AddInMenu"}},
        FailureCase{"MenuItems", 0, false, {"AddInMenu", "MenuItems"}},
        FailureCase{"Add", 0, false, {"AddInMenu", "MenuItems", "Add Tarvix"}},
        // The host's Basic is asked for before ConnectEvents has answered.
        FailureCase{"ConnectEvents",
                    0,
                    false,
                    {"AddInMenu", "MenuItems", "Add Tarvix", "ConnectEvents item1", "Dialect"}},
        FailureCase{"DisconnectEvents", 0, true, {"DisconnectEvents 101"}},
        FailureCase{"AddInMenu", 0, true, {"DisconnectEvents 101", "AddInMenu"}},
        FailureCase{"MenuItems", 0, true, {"DisconnectEvents 101", "AddInMenu", "MenuItems"}},
        FailureCase{
            "Remove", 0, true, {"DisconnectEvents 101", "AddInMenu", "MenuItems", "Remove item1"}}),
    [](const auto& info) {
      // AddInMenu and MenuItems occur in both directions, and GoogleTest requires unique names;
      // the prefix keeps them apart.
      return std::string(info.param.inDisconnect ? "Disconnect_" : "Connect_") +
             info.param.operation;
    });

TEST_F(TVXClassTest, TheThreeReferencesLiveUntilTheObjectIsDestroyed) {
  RunToEnd(addIn->ConnectAddIn(application));
  const std::weak_ptr<VBApplication> hostApplication = application;
  const std::weak_ptr<TVXEvents> clickHandler = log.handlers[0];
  // The test gives up its own strong references here and in the next line, so what stays alive is
  // held by the add-in.
  log.handlers.clear();
  application.reset();

  RunToEnd(addIn->DisconnectAddIn(0));
  // Disconnecting releases none of the three; even the removed item is kept.
  EXPECT_FALSE(hostApplication.expired());
  EXPECT_FALSE(log.items[0].expired());
  EXPECT_FALSE(clickHandler.expired());

  // Destroying the add-in must free them all. A reference cycle, such as a handler and an item
  // that hold each other through the add-in's objects, would show as one that has not expired.
  addIn.reset();
  EXPECT_TRUE(hostApplication.expired());
  EXPECT_TRUE(log.items[0].expired());
  EXPECT_TRUE(clickHandler.expired());
}

}  // namespace
}  // namespace tarvix
