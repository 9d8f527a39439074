#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ByteSearch.h"

namespace tarvix::detail {

/// The next line break, CR or LF, in a text that a reader moves forward through.
class LineBreakSearch {
 public:
  explicit LineBreakSearch(std::string_view text);

  std::size_t From(std::size_t from) { return std::min(returns_.From(from), feeds_.From(from)); }

 private:
  ByteSearch returns_;
  ByteSearch feeds_;
};

}  // namespace tarvix::detail
