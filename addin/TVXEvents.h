#pragma once

#include <memory>

#include "Dialect.h"

namespace tarvix {

class BuilderWindow;
class VBMenuLine;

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

  /// Makes a modeless show request for the builder dialog, which then writes the host's Basic,
  /// and returns at once.
  void AfterClick();

 private:
  BuilderWindow& builder_;
  std::shared_ptr<VBMenuLine> TVXMenuLine_;
  Dialect hostDialect_ = Dialect::Vb4;
};

}  // namespace tarvix
