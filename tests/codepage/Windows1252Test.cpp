/*
 * Checks the Windows-1252 conversion one character at a time, then over whole strings, including
 * input that is malformed or has no counterpart.
 */
#include "Windows1252.h"

#include <gtest/gtest.h>

namespace tarvix {
namespace {

TEST(Windows1252, MapsTheCodesThatDifferFromLatin1) {
  const std::pair<char32_t, std::optional<std::uint8_t>> cases[] = {
      {U'\r', 13},
      {U'"', 34},
      {U'A', 65},
      {U'\u20AC', 0x80},
      {U'\u2122', 0x99},
      {U'\u0178', 0x9F},
      {U'\u00E9', 0xE9},
      {U'\u00A0', 0xA0},
      {U'\u0081', 0x81},
      {U'\u0100', std::nullopt},
      {U'\u65E5', std::nullopt},
  };
  for (const auto& [character, code] : cases) {
    EXPECT_EQ(Windows1252Code(character), code) << static_cast<std::uint32_t>(character);
  }
}

// All 256 codes can come back only if each has a character of its own, even one the code page
// leaves undefined: 0x81 pairs with U+0081.
TEST(Windows1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int code = 0; code < 256; ++code) {
    all += static_cast<char>(code);
  }
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252, ReplacesWhatTheCodePageLacks) {
  const std::pair<const char*, const char*> cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"\xE6\x97\xA5", "?"},        // a CJK character
      {"\xC3", "?"},                // cut short
      {"\xC0\xAF", "?"},            // overlong
      {"\xED\xA0\x80", "?"},        // a surrogate
      {"\x80z", "?z"},              // a stray continuation byte
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the BMP
  };
  // One question mark replaces a whole bad sequence, not each byte: the three of ED A0 80 give
  // one, and the z after a stray 80 is kept.
  for (const auto& [utf8, ansi] : cases) {
    EXPECT_EQ(Utf8ToWindows1252(utf8), ansi) << ::testing::PrintToString(utf8);
  }
}

}  // namespace
}  // namespace tarvix
