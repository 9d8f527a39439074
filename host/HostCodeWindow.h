#pragma once

#include <QString>

#include "Async.h"

namespace tarvix {

/// A place in a code window's text: lines and columns count from 1, a column in characters
/// (code points).
struct CodePlace {
  int Line = 1;
  int Column = 1;

  friend bool operator==(const CodePlace&, const CodePlace&) = default;
};

/// What a code window holds around its cursor: from `Start` to just before `End`, `Text`.
struct CodeSelection {
  CodePlace Start;
  CodePlace End;
  CodePlace Cursor;
  QString Text;

  friend bool operator==(const CodeSelection&, const CodeSelection&) = default;
};

/// A change to a code window's text: the code from `Start` to just before `End`, which must
/// still read `Expected`, becomes `Text`.
struct CodeReplacement {
  CodePlace Start;
  CodePlace End;
  QString Expected;
  QString Text;
};

/// The code window that a host's code pane serves (VBExt.CodePane and its VBExt.CodeModule):
/// our own editor, or LibreOffice's, asked over the bridge's pipe. Either may take its time, so
/// both answers are awaited; a window that cannot answer fails with CallError.
class HostCodeWindow {
 public:
  virtual ~HostCodeWindow() = default;

  /// The selection, or with nothing selected the cursor's whole statement, continued lines
  /// included.
  virtual Async<CodeSelection> Selection() = 0;

  /// Makes the replacement as one step of the window's Undo and selects the new text, less the
  /// line ends and blanks it begins with; false, with nothing changed, when the place lies
  /// outside the text or no longer holds what was expected.
  virtual Async<bool> Replace(CodeReplacement replacement) = 0;
};

}  // namespace tarvix
