/*
 * Checks the values that NumberValue gives to Basic's whole number literals, and which texts it
 * turns down.
 */
#include "BasicLexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvix::detail {
namespace {

TEST(NumberValue, TypesWholeNumberLiteralsAsBasicDoes) {
  struct Case {
    std::string_view Literal;
    std::optional<std::int64_t> Value;
  };
  // Hex digits that fit 16 bits are read as a signed Integer, so &HFFFF is -1, while the & suffix
  // makes it a Long of 65535. &HFFFFFFFF fills 32 bits and is -1 again. Signs are not part of a
  // literal.
  const Case kCases[] = {
      {"0", 0},
      {"34", 34},
      {"13%", 13},
      {"8364&", 8364},
      {"4294967295", 4294967295},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"&H42", 0x42},
      {"&hff", 255},
      {"&HFFFF", -1},
      {"&HFFFF&", 0xFFFF},
      {"&H8000", -32768},
      {"&H10000", 0x10000},
      {"&HFFFFFFFF", -1},
      {"&HFFFF%", -1},
      {"&H10000%", std::nullopt},
      {"&O17", 15},
      {"&O8", std::nullopt},
      {"1.5", std::nullopt},
      {"1a", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"&H-1", std::nullopt},
      {"&H+1", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(NumberValue(c.Literal), c.Value) << c.Literal;
  }
}

}  // namespace
}  // namespace tarvix::detail
