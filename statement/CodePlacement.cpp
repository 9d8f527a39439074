#include "CodePlacement.h"

#include <algorithm>
#include <utility>

#include "SourcePlaces.h"

namespace tarvix {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// The start of the line that holds `offset`.
std::size_t LineStart(std::string_view text, std::size_t offset) {
  while (offset > 0 && !IsLineBreak(text[offset - 1])) {
    --offset;
  }
  return offset;
}

// The end of the line that holds `offset`, before its line end.
std::size_t LineEnd(std::string_view text, std::size_t offset) {
  return std::min(text.find_first_of("\r\n", offset), text.size());
}

// The start of the line after the one that ends at `end`, or the text's size.
std::size_t NextLineStart(std::string_view text, std::size_t end) {
  if (end < text.size() && text[end] == '\r') {
    ++end;
  }
  if (end < text.size() && text[end] == '\n') {
    ++end;
  }
  return end;
}

// Whether the line from `begin` to `end` goes on to the next one: it ends in a `_` after a blank
// or alone, with only blanks after it.
bool IsContinued(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return end > begin && text[end - 1] == '_' && (end - 1 == begin || IsBlank(text[end - 2]));
}

bool Before(SourcePlace a, SourcePlace b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
}

}  // namespace

SourceSpan StatementAround(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t begin = LineStart(text, offset);
  while (begin > 0) {
    // The line before, ended by the line end just before `begin`.
    std::size_t previousEnd = begin - 1;
    if (text[previousEnd] == '\n' && previousEnd > 0 && text[previousEnd - 1] == '\r') {
      --previousEnd;
    }
    const std::size_t previousBegin = LineStart(text, previousEnd);
    if (!IsContinued(text, previousBegin, previousEnd)) {
      break;
    }
    begin = previousBegin;
  }
  std::size_t end = LineEnd(text, offset);
  std::size_t lineBegin = LineStart(text, offset);
  while (IsContinued(text, lineBegin, end) && end < text.size()) {
    lineBegin = NextLineStart(text, end);
    end = LineEnd(text, lineBegin);
  }
  return {begin, end};
}

SourcePlace PlaceIn(const CodeAround& code, std::size_t offset) {
  const SourcePlace inCode = PlaceOf(code.Text, offset);
  if (inCode.Line == 1) {
    return {code.Begin.Line, code.Begin.Column + inCode.Column - 1};
  }
  return {code.Begin.Line + inCode.Line - 1, inCode.Column};
}

const CallOutcome* CallAtCursor(const CodeAround& code, const std::vector<CallOutcome>& calls) {
  if (calls.empty()) {
    return nullptr;
  }
  const auto holdsCursor = [&](const CallOutcome& call) {
    return !Before(code.Cursor, PlaceIn(code, call.Span.Begin)) &&
           !Before(PlaceIn(code, call.Span.End), code.Cursor);
  };
  const auto found = std::ranges::find_if(calls, holdsCursor);
  return found != calls.end() ? &*found : &calls.front();
}

CodeEdit CallReplacement(const CodeAround& code, SourceSpan span, std::string written) {
  return {PlaceIn(code, span.Begin), PlaceIn(code, span.End),
          std::string(code.Text.substr(span.Begin, span.End - span.Begin)), std::move(written)};
}

CodeEdit StatementInsertion(const CodeAround& code, std::string_view statement) {
  const bool blank = code.Text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (blank) {
    return {code.Cursor, code.Cursor, "", std::string(statement)};
  }
  const std::string_view lineEnd = code.Text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::string_view firstLine = code.Text.substr(0, LineEnd(code.Text, 0));
  const std::string_view indent =
      firstLine.substr(0, std::min(firstLine.find_first_not_of(" \t"), firstLine.size()));
  const SourcePlace end = PlaceIn(code, code.Text.size());
  std::string text;
  text.reserve(lineEnd.size() + indent.size() + statement.size());
  text.append(lineEnd).append(indent).append(statement);
  return {end, end, "", std::move(text)};
}

CodeEdit ReplacingEdit(const CodeEdit& done, std::string text) {
  const SourcePlace end = PlaceIn({done.Text, done.Begin, done.Begin}, done.Text.size());
  return {done.Begin, end, done.Text, std::move(text)};
}

}  // namespace tarvix
