/*
 * Searches for CR and LF separately; the nearer one wins.
 */
#include "LineBreakSearch.h"

namespace tarvix::detail {

LineBreakSearch::LineBreakSearch(std::string_view text)
    : returns_(text, '\r'), feeds_(text, '\n') {}

}  // namespace tarvix::detail
