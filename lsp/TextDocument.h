#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "LineIndex.h"
#include "PositionEncoding.h"

namespace tarvix::lsp {

/// A place as the protocol gives it: the line from 0, and the character in the line counted in
/// the units of the encoding agreed on.
struct Position {
  std::size_t Line = 0;
  std::size_t Character = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

/// The text of an open document, UTF-8, with its lines indexed so that the protocol's positions
/// and byte offsets are turned into each other in the time of one line.
class TextDocument {
 public:
  explicit TextDocument(std::string text);

  const std::string& Text() const { return text_; }
  std::size_t LineCount() const { return lines_.LineCount(); }

  /// The offset of `position`. A character beyond its line's end stands for the line's end, and
  /// a line beyond the last for the text's end, as the protocol asks.
  std::size_t OffsetAt(Position position, PositionEncoding encoding) const;
  /// The position of the byte at `offset` (the text's size for its end).
  Position PositionAt(std::size_t offset, PositionEncoding encoding) const;

  /// Puts `text` in place of the bytes from `begin` up to `end`.
  void Replace(std::size_t begin, std::size_t end, std::string_view text);

 private:
  std::string text_;
  LineIndex lines_;
};

}  // namespace tarvix::lsp
