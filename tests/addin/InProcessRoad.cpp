// The code pane's road with the host as objects in the add-in's own process, whose every answer
// is in before the call that asked returns, unless the test holds it.
#include <QCoreApplication>
#include <QDBusError>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include "BuilderWindow.h"
#include "CallError.h"
#include "CodePaneRoad.h"
#include "Gate.h"
#include "TVXEvents.h"
#include "VBApplication.h"
#include "VBCodeModule.h"
#include "VBCodePane.h"

namespace tarvix {
namespace {

// The pane's calls that the test holds, each until it is released.
using HeldCalls = std::list<Gate>;

// How the pane answers a call, in the add-in's process: a host that never answers is one whose
// wait the add-in's limit has ended.
Async<> Respond(HeldCalls& held, std::string call, FakeCodePane::Answer how) {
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
      Gate& gate = held.emplace_back();
      co_await gate;
      break;
    }
    default:
      break;
  }
}

// Logs the pane's call `call` at once, as the host on the bus gets the question at the call, and
// answers it when awaited.
Async<> Answer(FakeCodePane& pane, HeldCalls& held, const char* call, FakeCodePane::Answer how) {
  pane.calls.emplace_back(call);
  return Respond(held, call, how);
}

class FakeModule : public VBCodeModule {
 public:
  FakeModule(FakeCodePane& pane, HeldCalls& held) : pane_(pane), held_(held) {}
  Async<bool> ReplaceText(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                          std::int32_t endColumn, std::string expected, std::string text) override {
    pane_.replacements.push_back(
        {startLine, startColumn, endLine, endColumn, std::move(expected), std::move(text)});
    co_await Answer(pane_, held_, "ReplaceText", pane_.replaceText);
    co_return pane_.replaced;
  }

 private:
  FakeCodePane& pane_;
  HeldCalls& held_;
};

class FakePane : public VBCodePane {
 public:
  FakePane(FakeCodePane& pane, HeldCalls& held, int object)
      : pane_(pane), held_(held), object_(object) {}
  Async<VBSelection> GetSelection() override {
    return Selection(
        Answer(pane_, held_, object_ == 1 ? "GetSelection" : "GetSelection 2", pane_.getSelection));
  }
  Async<VBSelection> Selection(Async<> answered) {
    co_await answered;
    if (object_ != pane_.activeObject) {
      co_return VBSelection{1, 1, 1, 1, 1, 1, ""};
    }
    const SourcePlace end = pane_.End();
    co_return VBSelection{static_cast<std::int32_t>(pane_.begin.Line),
                          static_cast<std::int32_t>(pane_.begin.Column),
                          static_cast<std::int32_t>(end.Line),
                          static_cast<std::int32_t>(end.Column),
                          static_cast<std::int32_t>(pane_.cursor.Line),
                          static_cast<std::int32_t>(pane_.cursor.Column),
                          pane_.text};
  }
  Async<std::shared_ptr<VBCodeModule>> CodeModule() override {
    co_await Answer(pane_, held_, "CodeModule", pane_.codeModule);
    co_return pane_.codeModule == FakeCodePane::Answer::Nothing
        ? nullptr
        : std::make_shared<FakeModule>(pane_, held_);
  }

 private:
  FakeCodePane& pane_;
  HeldCalls& held_;
  int object_;
};

class FakeApplication : public VBApplication {
 public:
  FakeApplication(FakeCodePane& pane, HeldCalls& held) : pane_(pane), held_(held) {}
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
    return Active(Answer(pane_, held_, "ActiveCodePane", pane_.activeCodePane));
  }
  Async<std::shared_ptr<VBCodePane>> Active(Async<> answered) {
    co_await answered;
    if (pane_.activeCodePane == FakeCodePane::Answer::Nothing) {
      co_return nullptr;
    }
    co_return pane_.activeObject == 1 ? first_ : second_;
  }

 private:
  FakeCodePane& pane_;
  HeldCalls& held_;
  std::shared_ptr<FakePane> first_ = std::make_shared<FakePane>(pane_, held_, 1);
  std::shared_ptr<FakePane> second_ = std::make_shared<FakePane>(pane_, held_, 2);
};

class InProcessRoad : public CodePaneRoad {
 public:
  InProcessRoad(BuilderWindow& builder, Dialect dialect) : events_(builder) {
    events_.SetHostDialect(dialect);
    events_.SetHost(host_);
  }

  FakeCodePane& Pane() override { return pane_; }
  void Click() override { events_.AfterClick(); }
  void Settle() override { QCoreApplication::sendPostedEvents(); }
  void Release() override {
    // Calls that the released ones make and the pane holds too are released with them.
    for (auto gate = held_.begin(); gate != held_.end(); ++gate) {
      gate->Open();
    }
    Settle();
  }

 private:
  FakeCodePane pane_;
  HeldCalls held_;
  std::shared_ptr<FakeApplication> host_ = std::make_shared<FakeApplication>(pane_, held_);
  // Last, so that the reads it abandons go before the gates they wait at.
  TVXEvents events_;
};

}  // namespace

std::unique_ptr<CodePaneRoad> MakeCodePaneRoad(BuilderWindow& builder, Dialect dialect) {
  return std::make_unique<InProcessRoad>(builder, dialect);
}

}  // namespace tarvix
