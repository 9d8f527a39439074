#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvix::lsp {

/// Where the lines of a text begin, as the protocol counts lines: each ends at LF, CR LF or a
/// lone CR. Kept in step with edits, so that an edit costs its own bytes and a shift of the line
/// starts after it rather than a new walk through the whole text.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  std::size_t LineCount() const { return starts_.size(); }
  /// The offset of the first byte of line `line` (from 0), which must exist.
  std::size_t LineStart(std::size_t line) const { return starts_[line]; }
  /// The line, from 0, that holds the byte at `offset`.
  std::size_t LineOf(std::size_t offset) const;

  /// Follows an edit that has put `inserted` bytes in place of `removed` bytes at `begin`;
  /// `text` is the whole text after it.
  void Edited(std::string_view text, std::size_t begin, std::size_t removed, std::size_t inserted);

 private:
  std::vector<std::size_t> starts_;
};

/// The bytes of the line that begins at `begin`, without its line end.
std::string_view LineAt(std::string_view text, std::size_t begin);

}  // namespace tarvix::lsp
