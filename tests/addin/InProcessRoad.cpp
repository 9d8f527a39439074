// The code pane's road with the host as objects in the add-in's own process, whose every answer
// is in before the call that asked returns, unless the test holds it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QTest>
#include <coroutine>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "BuilderWindow.h"
#include "CallError.h"
#include "CodePaneRoad.h"
#include "Delay.h"
#include "TVXEvents.h"
#include "VBApplication.h"
#include "VBCodeModule.h"
#include "VBCodePane.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;

class Hold;

// The pane's calls that the test holds, each until it is released.
using HeldCalls = std::list<Hold*>;

// What a held call waits at: until the test releases it, or the add-in abandons the wait.
class Hold {
 public:
  explicit Hold(HeldCalls& held) : held_(held) {}
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() {
    if (waiting_) {
      held_.erase(place_);
    }
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    waiting_ = waiting;
    place_ = held_.insert(held_.end(), this);
  }
  void await_resume() const noexcept {}

  /// Resumes the call that waits here, which has left the held calls.
  void Release() { std::exchange(waiting_, {}).resume(); }

 private:
  HeldCalls& held_;
  HeldCalls::iterator place_;
  std::coroutine_handle<> waiting_;
};

// How the pane answers a call, in the add-in's process: a host that never answers is one whose
// wait the add-in's limit has ended.
// What the host's objects share, which lives as long as the last of them: the builder may keep a
// pane after the road has gone.
struct HostState {
  FakeCodePane pane;
  HeldCalls held;
};
using Host = std::shared_ptr<HostState>;

Async<> Respond(Host host, std::string call, FakeCodePane::Answer how) {
  switch (how) {
    case FakeCodePane::Answer::Fails:
      throw CallError("com.example.TestHost.Failed", call + " failed.");
    case FakeCodePane::Answer::NoAnswer:
      throw CallError(QDBusError::errorString(QDBusError::NoReply).toStdString(),
                      "The development environment did not answer the add-in in time.");
    case FakeCodePane::Answer::Missing:
      throw CallError(QDBusError::errorString(QDBusError::UnknownProperty).toStdString(),
                      "No property " + call + ".");
    case FakeCodePane::Answer::Held: {
      Hold hold(host->held);
      co_await hold;
      break;
    }
    default:
      break;
  }
}

// Logs the pane's call `call` at once, as the host on the bus gets the question at the call, and
// answers it when awaited.
Async<> Answer(const Host& host, const char* call, FakeCodePane::Answer how) {
  host->pane.calls.emplace_back(call);
  return Respond(host, call, how);
}

class FakeModule : public VBCodeModule {
 public:
  explicit FakeModule(Host host) : host_(std::move(host)) {}
  Async<bool> ReplaceText(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                          std::int32_t endColumn, std::string expected, std::string text) override {
    const Host host = host_;
    host->pane.replacements.push_back(
        {startLine, startColumn, endLine, endColumn, std::move(expected), std::move(text)});
    co_await Answer(host, "ReplaceText", host->pane.replaceText);
    co_return host->pane.replaced;
  }

 private:
  Host host_;
};

class FakePane : public VBCodePane {
 public:
  FakePane(Host host, int object) : host_(std::move(host)), object_(object) {}
  Async<VBSelection> GetSelection() override {
    return Selection(
        host_, object_,
        Answer(host_, object_ == 1 ? "GetSelection" : "GetSelection 2", host_->pane.getSelection));
  }
  Async<std::shared_ptr<VBCodeModule>> CodeModule() override {
    const Host host = host_;
    co_await Answer(host, "CodeModule", host->pane.codeModule);
    co_return host->pane.codeModule == FakeCodePane::Answer::Nothing
        ? nullptr
        : std::make_shared<FakeModule>(host);
  }

 private:
  static Async<VBSelection> Selection(Host host, int object, Async<> answered) {
    co_await answered;
    const FakeCodePane& pane = host->pane;
    if (object != pane.activeObject) {
      co_return VBSelection{1, 1, 1, 1, 1, 1, ""};
    }
    const SourcePlace end = pane.End();
    co_return VBSelection{static_cast<std::int32_t>(pane.begin.Line),
                          static_cast<std::int32_t>(pane.begin.Column),
                          static_cast<std::int32_t>(end.Line),
                          static_cast<std::int32_t>(end.Column),
                          static_cast<std::int32_t>(pane.cursor.Line),
                          static_cast<std::int32_t>(pane.cursor.Column),
                          pane.text};
  }

  Host host_;
  int object_;
};

class FakeApplication : public VBApplication {
 public:
  explicit FakeApplication(Host host) : host_(std::move(host)) {}
  Async<std::shared_ptr<VBAddInMenu>> AddInMenu() override {
    throw std::logic_error("the click handler has no use for the menu");
    co_return nullptr;
  }
  Async<std::string> Dialect() override {
    throw std::logic_error("the click handler is told its host's Basic");
    co_return "";
  }
  // The same pane objects from click to click, as hosts keep them.
  Async<std::shared_ptr<VBCodePane>> ActiveCodePane() override {
    return Active(host_, Answer(host_, "ActiveCodePane", host_->pane.activeCodePane), first_,
                  second_);
  }

 private:
  static Async<std::shared_ptr<VBCodePane>> Active(Host host, Async<> answered,
                                                   std::shared_ptr<FakePane> first,
                                                   std::shared_ptr<FakePane> second) {
    co_await answered;
    if (host->pane.activeCodePane == FakeCodePane::Answer::Nothing) {
      co_return nullptr;
    }
    co_return host->pane.activeObject == 1 ? first : second;
  }

  Host host_;
  std::shared_ptr<FakePane> first_ = std::make_shared<FakePane>(host_, 1);
  std::shared_ptr<FakePane> second_ = std::make_shared<FakePane>(host_, 2);
};

class InProcessRoad : public CodePaneRoad {
 public:
  InProcessRoad(BuilderWindow& builder, Dialect dialect) : events_(builder) {
    events_.SetHostDialect(dialect);
    events_.SetHost(host_);
  }

  FakeCodePane& Pane() override { return state_->pane; }
  void Click() override { events_.AfterClick(); }
  void Settle() override {
    // A click on an open builder asks the pane once the clicks have paused.
    EXPECT_TRUE(QTest::qWaitFor([] { return Delay::Waiting() == 0; }, kWaitMs));
    QCoreApplication::sendPostedEvents();
  }
  void Release() override {
    // The calls that the add-in is about to make are held too; those that the released ones make
    // and the pane holds are released with them.
    Settle();
    HeldCalls& held = state_->held;
    while (!held.empty()) {
      Hold* hold = held.front();
      held.pop_front();
      hold->Release();
    }
    Settle();
  }

 private:
  Host state_ = std::make_shared<HostState>();
  std::shared_ptr<FakeApplication> host_ = std::make_shared<FakeApplication>(state_);
  TVXEvents events_;
};

}  // namespace

std::unique_ptr<CodePaneRoad> MakeCodePaneRoad(BuilderWindow& builder, Dialect dialect) {
  return std::make_unique<InProcessRoad>(builder, dialect);
}

}  // namespace tarvix
