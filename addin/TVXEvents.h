#pragma once

#include <memory>
#include <optional>

#include "Async.h"
#include "AsyncRuns.h"
#include "Dialect.h"

namespace tarvix {

class BuilderWindow;
class VBApplication;
class VBCodePane;
class VBMenuLine;
struct VBSelection;

/// The click handler of the add-in's menu item. Only TVXClass creates it.
class TVXEvents {
 public:
  explicit TVXEvents(BuilderWindow& builder);

  /// The environment's menu item that this handler serves; empty until it is assigned.
  const std::shared_ptr<VBMenuLine>& TVXMenuLine() const { return TVXMenuLine_; }

  /// Assigning a value and assigning a reference are one and the same for a shared reference.
  void SetTVXMenuLine(std::shared_ptr<VBMenuLine> menuLine);

  /// The Basic of the host that connected this handler; VB4 until ConnectAddIn has asked it.
  void SetHostDialect(Dialect dialect) { hostDialect_ = dialect; }

  /// The host whose code pane each click reads; none until ConnectAddIn, and the handler does not
  /// keep it.
  void SetHost(std::weak_ptr<VBApplication> host) { host_ = std::move(host); }

  /// Makes a modeless show request for the builder dialog, which then writes the host's Basic,
  /// and returns at once. Then, without waiting, asks the host for its active code pane and the
  /// code at its cursor, and opens the builder on it: at once for a builder that the request
  /// loads, and for one that was open already once the clicks have paused. A host without a code
  /// pane changes nothing; one whose pane fails or does not answer is told of once.
  void AfterClick();

 private:
  /// Asks the host as AfterClick does for a builder that it loads, once no click has come for a
  /// moment.
  Async<> ReadWhenClicksPause();
  /// Opens the builder on the code at the cursor of the pane that `asking` gives, once `host` has
  /// answered, which lives until then; `selecting` asks `selectingPane`, which may be that pane.
  Async<> OpenOnCodePane(std::shared_ptr<VBApplication> host,
                         Async<std::shared_ptr<VBCodePane>> asking,
                         std::optional<Async<VBSelection>> selecting,
                         std::shared_ptr<VBCodePane> selectingPane);

  BuilderWindow& builder_;
  std::shared_ptr<VBMenuLine> TVXMenuLine_;
  Dialect hostDialect_ = Dialect::Vb4;
  std::weak_ptr<VBApplication> host_;
  /// The code pane that the host said was active at the last click it answered.
  std::shared_ptr<VBCodePane> lastPane_;
  bool paneFailureTold_ = false;
  // Last, so that it goes first: the read under way uses the members above.
  AsyncRuns reads_;
};

}  // namespace tarvix
