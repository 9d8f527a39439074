#pragma once

#include <memory>

#include "BuilderDialogs.h"

namespace tarvix::lsp {

/// The session's builder on the bus, asked with RequestStatement; the module libtarvix-lsp-bus.so,
/// which LazyBuilderDialogs loads, makes it through kBuilderDialogsFactory. Each request waits in a
/// thread of its own, since the server's loop is a poll() over the editor's input with no Qt event
/// loop for a QDBusPendingCallWatcher to report to: the thread blocks in the call, which has no
/// timeout, and wakes the loop through a pipe when the answer has come.
class BusBuilderDialogs : public BuilderDialogs {
 public:
  BusBuilderDialogs();
  ~BusBuilderDialogs() override;
  BusBuilderDialogs(const BusBuilderDialogs&) = delete;
  BusBuilderDialogs& operator=(const BusBuilderDialogs&) = delete;

  void Ask(const BuilderRequest& request,
           std::function<void(const BuilderAnswer&)> answered) override;
  int Descriptor() const override;
  void Ready() override;

 private:
  struct Answers;

  // Shared with the threads, which may still wait in their call when the server ends.
  std::shared_ptr<Answers> answers_;
};

}  // namespace tarvix::lsp
