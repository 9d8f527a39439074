/*
 * Keeps a text and its line index together, so that a position resolves by finding its line and
 * measuring within that line alone.
 */
#include "TextDocument.h"

#include <algorithm>
#include <utility>

namespace tarvix::lsp {

// The index is built from the member, which is declared first and so already holds the text.
TextDocument::TextDocument(std::string text) : text_(std::move(text)), lines_(text_) {}

std::size_t TextDocument::OffsetAt(Position position, PositionEncoding encoding) const {
  if (position.Line >= lines_.LineCount()) {
    return text_.size();
  }
  const std::size_t begin = lines_.LineStart(position.Line);
  return begin + OffsetOfUnits(LineAt(text_, begin), position.Character, encoding);
}

Position TextDocument::PositionAt(std::size_t offset, PositionEncoding encoding) const {
  offset = std::min(offset, text_.size());
  const std::size_t line = lines_.LineOf(offset);
  const std::size_t begin = lines_.LineStart(line);
  return {line, UnitsOf(std::string_view(text_).substr(begin, offset - begin), encoding)};
}

void TextDocument::Replace(std::size_t begin, std::size_t end, std::string_view text) {
  begin = std::min(begin, text_.size());
  // An end before `begin` becomes a plain insertion; in a text of 10 bytes, 12 to 15 appends at
  // 10.
  end = std::clamp(end, begin, text_.size());
  text_.replace(begin, end - begin, text);
  lines_.Edited(text_, begin, end - begin, text.size());
}

}  // namespace tarvix::lsp
