#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CallReader.h"

namespace tarvix {

/// Code that an editor gives around its cursor, a selection or the cursor's statement, and where
/// it stands in the editor's text.
struct CodeAround {
  std::string_view Text;
  SourcePlace Begin;
  SourcePlace Cursor;
};

/// A change to an editor's text: the code from `Begin` to just before `End`, which must still
/// read `Expected`, becomes `Text`. An edit whose `Begin` and `End` are one place inserts.
struct CodeEdit {
  SourcePlace Begin;
  SourcePlace End;
  std::string Expected;
  std::string Text;

  friend bool operator==(const CodeEdit&, const CodeEdit&) = default;
};

/// The statement that holds the byte at `offset`: from the start of its first line to the end of
/// its last, lines continued with ` _` included and the last line end left out.
SourceSpan StatementAround(std::string_view text, std::size_t offset);

/// The editor's place of the byte at `offset` of the code.
SourcePlace PlaceIn(const CodeAround& code, std::size_t offset);

/// Of the calls read from the code, the one that the cursor stands in, else the first; null
/// when there is none.
const CallOutcome* CallAtCursor(const CodeAround& code, const std::vector<CallOutcome>& calls);

/// The edit that puts `written` in place of the code's call at `span`, leaving the rest as it is.
CodeEdit CallReplacement(const CodeAround& code, SourceSpan span, std::string written);

/// Where a new statement goes for code that holds no call: at the cursor when the code is blank,
/// otherwise on a new line after it, indented like its first line, with the line end it uses.
CodeEdit StatementInsertion(const CodeAround& code, std::string_view statement);

/// The edit that replaces what `done` put in place with `text`, for the Copy after it.
CodeEdit ReplacingEdit(const CodeEdit& done, std::string text);

}  // namespace tarvix
