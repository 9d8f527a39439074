#include "ByteSearch.h"

#include <algorithm>
#include <cstring>

namespace tarvix::detail {

ByteSearch::ByteSearch(std::string_view text, char byte) : text_(text), byte_(byte) {}

std::size_t ByteSearch::Search(std::size_t from) {
  from = std::min(from, text_.size());
  const void* hit =
      from == text_.size() ? nullptr : std::memchr(text_.data() + from, byte_, text_.size() - from);
  searchedFrom_ = from;
  found_ = hit == nullptr ? text_.size()
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
  known_ = true;
  return found_;
}

}  // namespace tarvix::detail
