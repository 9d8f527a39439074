#pragma once

#include <cstddef>
#include <string_view>

namespace tarvix::detail {

/// The next place of one byte in a text, for readers that move forward: each search starts
/// where the last one found the byte, and one that starts behind it searches only up to where it
/// began, so that a whole pass over the text searches each byte about once however often it asks.
class ByteSearch {
 public:
  ByteSearch(std::string_view text, char byte);

  /// The first place at or after `from` that holds the byte, or the text's size when none does.
  std::size_t From(std::size_t from) {
    // Asked for every string literal of a call, so the answer already known is found inline.
    if (known_ && searchedFrom_ <= from && from <= found_) {
      return found_;
    }
    return Search(from);
  }

 private:
  std::size_t Search(std::size_t from);

  std::string_view text_;
  char byte_;
  std::size_t searchedFrom_ = 0;
  std::size_t found_ = 0;
  bool known_ = false;
};

}  // namespace tarvix::detail
