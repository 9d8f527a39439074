#include "ByteSearch.h"

#include <algorithm>
#include <cstring>

namespace tarvix::detail {

ByteSearch::ByteSearch(std::string_view text, char byte) : text_(text), byte_(byte) {}

std::size_t ByteSearch::Search(std::size_t from) {
  from = std::min(from, text_.size());
  // Behind the last search, only the bytes up to where it began are new: the reader places a
  // call after the lexer has read on past it, through the same search.
  const std::size_t end = known_ && from < searchedFrom_ ? searchedFrom_ : text_.size();
  const void* hit = from == end ? nullptr : std::memchr(text_.data() + from, byte_, end - from);
  if (hit == nullptr && end != text_.size()) {
    searchedFrom_ = from;
    return found_;
  }
  searchedFrom_ = from;
  found_ = hit == nullptr ? text_.size()
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
  known_ = true;
  return found_;
}

}  // namespace tarvix::detail
