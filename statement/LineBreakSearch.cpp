#include "LineBreakSearch.h"

#include <algorithm>

namespace tarvix::detail {

LineBreakSearch::LineBreakSearch(std::string_view text)
    : returns_(text, '\r'), feeds_(text, '\n') {}

std::size_t LineBreakSearch::From(std::size_t from) {
  return std::min(returns_.From(from), feeds_.From(from));
}

}  // namespace tarvix::detail
