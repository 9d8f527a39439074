#include "SourcePlaces.h"

#include <algorithm>

#include "ByteScan.h"
#include "LineContinuation.h"

namespace tarvix {

SourcePlaces::SourcePlaces(std::string_view text) : text_(text) {}

SourcePlace SourcePlaces::At(std::size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset < at_) {
    if (offset >= lineBegin_) {
      at_ = lineBegin_;
      place_.Column = 1;
    } else {
      at_ = 0;
      lineBegin_ = 0;
      place_ = {};
    }
  }
  while (at_ < offset) {
    // Bounded by `offset`, so that places asked along one long line do not search on to its end.
    const std::size_t stop = detail::NextLineBreak(text_.substr(0, offset), at_);
    place_.Column += CharacterCount(text_.substr(at_, stop - at_));
    at_ = stop;
    if (at_ == offset) {
      break;
    }
    const char c = text_[at_++];
    // The CR of a CR LF is a character of its line; the LF ends it.
    if (c == '\n' || at_ >= text_.size() || text_[at_] != '\n') {
      ++place_.Line;
      place_.Column = 1;
      lineBegin_ = at_;
    } else {
      ++place_.Column;
    }
  }
  return place_;
}

}  // namespace tarvix
