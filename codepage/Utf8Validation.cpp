#include "Utf8Validation.h"

namespace tarvix {
namespace {

struct SequenceRule {
  std::size_t length;
  // The range of the byte after the lead, which rules out overlong forms, surrogates and codes
  // above U+10FFFF; the bytes after it are 0x80 to 0xBF.
  unsigned char secondLow;
  unsigned char secondHigh;
};

// The rule for a lead byte, or a length of 0 for a byte that cannot lead a sequence.
SequenceRule RuleOf(unsigned char lead) {
  if (lead < 0x80)
    return {1, 0, 0};
  if (lead < 0xC2)
    return {0, 0, 0};
  if (lead < 0xE0)
    return {2, 0x80, 0xBF};
  if (lead == 0xE0)
    return {3, 0xA0, 0xBF};
  if (lead == 0xED)
    return {3, 0x80, 0x9F};
  if (lead < 0xF0)
    return {3, 0x80, 0xBF};
  if (lead == 0xF0)
    return {4, 0x90, 0xBF};
  if (lead < 0xF4)
    return {4, 0x80, 0xBF};
  if (lead == 0xF4)
    return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::optional<std::size_t> FirstBadUtf8Byte(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const SequenceRule rule = RuleOf(lead);
    if (rule.length == 0) {
      return at;
    }
    for (std::size_t i = 1; i < rule.length; ++i) {
      // A sequence cut short is bad from its lead byte on.
      if (at + i >= text.size()) {
        return at;
      }
      const auto byte = static_cast<unsigned char>(text[at + i]);
      const unsigned char low = i == 1 ? rule.secondLow : 0x80;
      const unsigned char high = i == 1 ? rule.secondHigh : 0xBF;
      if (byte < low || byte > high) {
        return at;
      }
    }
    at += rule.length;
  }
  return std::nullopt;
}

}  // namespace tarvix
