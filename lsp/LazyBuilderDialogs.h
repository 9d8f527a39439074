#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuilderDialogs.h"

namespace tarvix::lsp {

/// The builder on the bus, as the module that holds it (BusBuilderDialogs, with Qt and libdbus)
/// gives it, loaded the first time the builder is asked for. Few of the server's starts open the
/// builder, and loading those libraries at each start cost most of the time to the answer of
/// `initialize`; a module rather than a helper process keeps the builder's answers in this
/// process, through the module's own descriptor, with nothing to carry between processes.
class LazyBuilderDialogs : public BuilderDialogs {
 public:
  /// A LazyBuilderDialogs of the module at `module` when there is a display and a session bus
  /// for the builder, else none, so that the server leaves the dialog actions out. Looks at the
  /// environment alone, as libdbus and Qt would, and loads nothing.
  static std::unique_ptr<LazyBuilderDialogs> WhereThereIsADisplay(std::string module);

  explicit LazyBuilderDialogs(std::string module);
  ~LazyBuilderDialogs() override;
  LazyBuilderDialogs(const LazyBuilderDialogs&) = delete;
  LazyBuilderDialogs& operator=(const LazyBuilderDialogs&) = delete;

  /// Loads the module first if it is not yet; when it will not load, `answered` gets why, from
  /// Ready(), and the next request tries again.
  void Ask(const BuilderRequest& request,
           std::function<void(const BuilderAnswer&)> answered) override;
  int Descriptor() const override;
  void Ready() override;

 private:
  // Why the module did not load; empty once it has.
  std::string Load();

  std::string module_;
  std::unique_ptr<BuilderDialogs> loaded_;
  // The requests that the module was not there to take, with why, until Ready() answers them.
  std::vector<std::pair<std::function<void(const BuilderAnswer&)>, std::string>> refused_;
  int wake_[2] = {-1, -1};
};

}  // namespace tarvix::lsp
