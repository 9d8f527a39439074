#include "ByteScan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvix::detail {
namespace {

// The scan steps sixteen bytes at a time and finishes byte by byte, so the bytes are put on
// either side of the steps' edges, in texts shorter than a step and longer than two.
TEST(FirstOf, FindsTheFirstOfTheBytesWhereverItStands) {
  for (const std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 47}) {
    const std::string blank(size, 'x');
    for (std::size_t from = 0; from <= size + 1; ++from) {
      EXPECT_EQ((FirstOf<'"', '\r', '\n'>(blank, from)), size) << size << " from " << from;
    }
    for (std::size_t at = 0; at < size; ++at) {
      for (const char byte : {'"', '\r', '\n'}) {
        std::string text = blank;
        text[at] = byte;
        // A byte that is not looked for, after the one that is, is passed over.
        if (at + 1 < size) {
          text[at + 1] = 'y';
        }
        for (const std::size_t from : {std::size_t{0}, at, at + 1}) {
          const std::size_t expected = from <= at ? at : size;
          EXPECT_EQ((FirstOf<'"', '\r', '\n'>(text, from)), expected)
              << size << " at " << at << " from " << from;
        }
      }
    }
  }
}

TEST(FirstOf, TakesTheEarliestOfSeveral) {
  const std::string_view text = "abcdefghijklmnopqrstuv\n\"wxyz\r";
  EXPECT_EQ((FirstOf<'"', '\r', '\n'>(text, 0)), 22U);
  EXPECT_EQ((FirstOf<'"', '\r'>(text, 0)), 23U);
  EXPECT_EQ(NextLineBreak(text, 23), 28U);
}

}  // namespace
}  // namespace tarvix::detail
