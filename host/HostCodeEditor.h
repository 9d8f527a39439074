#pragma once

#include <QPlainTextEdit>

#include "HostCodeWindow.h"

namespace tarvix {

/// The reference host's code window: a module's text, with the editor's own Undo, served as the
/// host's code pane. It answers at once, so no add-in ever waits on it.
class HostCodeEditor : public QPlainTextEdit, public HostCodeWindow {
  Q_OBJECT

 public:
  explicit HostCodeEditor(QWidget* parent = nullptr);

  /// The selection, or the cursor's statement; places as HostCodeWindow counts them.
  CodeSelection CurrentSelection() const;
  /// Makes `replacement` if it applies; see HostCodeWindow::Replace.
  bool Put(const CodeReplacement& replacement);

  // HostCodeWindow
  Async<CodeSelection> Selection() override;
  Async<bool> Replace(CodeReplacement replacement) override;
};

}  // namespace tarvix
