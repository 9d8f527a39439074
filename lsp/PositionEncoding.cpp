/*
 * Converts between byte offsets in UTF-8 text and the units in which a client counts characters.
 * Both directions charge a character's units to its lead byte and nothing to its continuation
 * bytes, so no character has to be decoded; for UTF-8 the byte count itself serves.
 */
#include "PositionEncoding.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvix::lsp {
namespace {

constexpr std::array<std::pair<PositionEncoding, std::string_view>, 3> kNames{{
    {PositionEncoding::Utf8, "utf-8"},
    {PositionEncoding::Utf16, "utf-16"},
    {PositionEncoding::Utf32, "utf-32"},
}};

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The units of `encoding` that the character led by `lead` takes; 0 for a continuation byte.
std::size_t UnitsLedBy(unsigned char lead, PositionEncoding encoding) {
  if (IsContinuation(lead)) {
    return 0;
  }
  // Only characters beyond the Basic Multilingual Plane, led by 0xF0 and above, take two UTF-16
  // units.
  return encoding == PositionEncoding::Utf16 && lead >= 0xF0 ? 2 : 1;
}

}  // namespace

std::string_view EncodingName(PositionEncoding encoding) {
  // The result is used unchecked, so each enumerator needs its row in the table.
  return std::ranges::find(kNames, encoding, &std::pair<PositionEncoding, std::string_view>::first)
      ->second;
}

// An empty offer, or one of UTF-32 without UTF-8, gives UTF-16.
PositionEncoding ChooseEncoding(std::span<const std::string> offered) {
  const bool utf8 =
      std::ranges::find(offered, EncodingName(PositionEncoding::Utf8)) != offered.end();
  return utf8 ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
}

std::size_t UnitsOf(std::string_view text, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) {
    return text.size();
  }
  std::size_t units = 0;
  for (const char c : text) {
    units += UnitsLedBy(static_cast<unsigned char>(c), encoding);
  }
  return units;
}

std::size_t OffsetOfUnits(std::string_view line, std::size_t units, PositionEncoding encoding) {
  std::size_t offset = 0;
  if (encoding == PositionEncoding::Utf8) {
    offset = std::min(units, line.size());
  } else {
    std::size_t counted = 0;
    // For a line of "a", a four-byte character and "b" in UTF-16, 3 units reach offset 5, while 2
    // units fall inside the pair and stop at offset 1.
    while (offset < line.size()) {
      const std::size_t next =
          counted + UnitsLedBy(static_cast<unsigned char>(line[offset]), encoding);
      if (next > units) {
        break;
      }
      counted = next;
      ++offset;
    }
  }
  // Only a UTF-8 count can land inside a character: in that same line, 3 steps back to 1.
  while (offset > 0 && offset < line.size() &&
         IsContinuation(static_cast<unsigned char>(line[offset]))) {
    --offset;
  }
  return offset;
}

}  // namespace tarvix::lsp
