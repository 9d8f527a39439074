#pragma once

#include <functional>
#include <memory>

#include "CodePlacement.h"

namespace tarvix {

/// How an edit of a code window ended.
enum class CodeEditOutcome {
  /// The window's code holds the edit now.
  Made,
  /// The place no longer held the code the edit expected there, so nothing changed.
  Refused,
  /// The window's environment failed or did not answer.
  Failed,
};

/// A development environment's code window, as the builder that it opened writes into it. Only
/// the add-in knows how the window is reached.
class CodeWindow {
 public:
  virtual ~CodeWindow() = default;

  /// Makes `edit` in the window's code, only while its place still holds the code the edit
  /// expects, and tells `done` how that ended: once, at once or later, and never after this
  /// object has gone.
  virtual void Edit(CodeEdit edit, std::function<void(CodeEditOutcome)> done) = 0;
};

/// Where a request's statement stands in a code window: the text around the window's cursor.
struct CodeOrigin {
  std::shared_ptr<CodeWindow> Window;
  /// The place of the statement's first character, and the cursor's.
  SourcePlace Begin;
  SourcePlace Cursor;
};

}  // namespace tarvix
