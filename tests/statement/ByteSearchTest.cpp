#include "ByteSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvix::detail {
namespace {

// Two readers share a search and ask out of each other's order: the answers must be those of a
// fresh search each time.
TEST(ByteSearch, AnswersAsAFreshSearchWhateverOrderItIsAskedIn) {
  struct Case {
    std::string_view Text;
    std::vector<std::size_t> Froms;
  };
  const Case kCases[] = {
      {"", {0, 0, 3}},
      {"abc", {0, 2, 1, 0, 3, 9}},
      {"a\"b\"\"c\"", {0, 2, 5, 0, 3, 1, 6, 7, 4, 0}},
      {"\"\"\"", {2, 0, 1, 2, 0, 3}},
      {"xx\"xxxxxx\"xx", {11, 0, 4, 1, 10, 3, 2, 9, 12, 0}},
      {"ab\"cdef", {6, 4, 3, 0, 5, 1}},
  };
  for (const Case& c : kCases) {
    ByteSearch search(c.Text, '"');
    for (const std::size_t from : c.Froms) {
      const std::size_t fresh = std::min(c.Text.find('"', from), c.Text.size());
      EXPECT_EQ(search.From(from), fresh) << c.Text << " from " << from;
    }
  }
}

}  // namespace
}  // namespace tarvix::detail
