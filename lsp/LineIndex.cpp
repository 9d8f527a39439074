#include "LineIndex.h"

#include <algorithm>
#include <cstring>

namespace tarvix::lsp {
namespace {

// The offsets of `byte` from `from` up to `to`, found through memchr, which keeps the first
// reading of a long text several times faster than a loop over its bytes.
std::vector<std::size_t> OffsetsOf(std::string_view text, char byte, std::size_t from,
                                   std::size_t to) {
  std::vector<std::size_t> offsets;
  while (from < to) {
    const void* found = std::memchr(text.data() + from, byte, to - from);
    if (found == nullptr) {
      break;
    }
    offsets.push_back(static_cast<const char*>(found) - text.data());
    from = offsets.back() + 1;
  }
  return offsets;
}

// The line starts just after the line ends that begin from `from` up to `to`: every LF, and
// every CR that no LF follows.
std::vector<std::size_t> StartsAfter(std::string_view text, std::size_t from, std::size_t to) {
  to = std::min(to, text.size());
  std::vector<std::size_t> lf = OffsetsOf(text, '\n', from, to);
  std::vector<std::size_t> cr = OffsetsOf(text, '\r', from, to);
  std::erase_if(cr, [&](std::size_t at) { return at + 1 < text.size() && text[at + 1] == '\n'; });
  std::vector<std::size_t> starts(lf.size() + cr.size());
  std::ranges::merge(lf, cr, starts.begin());
  for (std::size_t& start : starts) {
    ++start;
  }
  return starts;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : starts_(StartsAfter(text, 0, text.size())) {
  starts_.insert(starts_.begin(), 0);
}

std::size_t LineIndex::LineOf(std::size_t offset) const {
  return static_cast<std::size_t>(std::ranges::upper_bound(starts_, offset) - starts_.begin()) - 1;
}

std::string_view LineAt(std::string_view text, std::size_t begin) {
  begin = std::min(begin, text.size());
  const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
  return text.substr(begin, end - begin);
}

// A line start depends on the byte before it and its own, so only those from `begin` to the end
// of the edit can come or go: the old ones up to the old end, the new ones up to the new end.
void LineIndex::Edited(std::string_view text, std::size_t begin, std::size_t removed,
                       std::size_t inserted) {
  const auto first = std::ranges::lower_bound(starts_, std::max<std::size_t>(begin, 1));
  const auto last = std::ranges::upper_bound(starts_, begin + removed);
  const std::vector<std::size_t> fresh =
      StartsAfter(text, begin > 0 ? begin - 1 : 0, begin + inserted);
  const auto after = starts_.erase(first, last);
  const std::size_t kept = static_cast<std::size_t>(after - starts_.begin());
  starts_.insert(after, fresh.begin(), fresh.end());
  for (auto it = starts_.begin() + static_cast<std::ptrdiff_t>(kept + fresh.size());
       it != starts_.end(); ++it) {
    *it = *it - removed + inserted;
  }
}

}  // namespace tarvix::lsp
