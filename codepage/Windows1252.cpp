#include "Windows1252.h"

#include <array>

#include "Utf8.h"

// Hand-written because the core has no Qt and the standard library carries no code pages; Qt 6
// itself dropped Windows-1252 from QStringConverter.

namespace tarvix {
namespace {

// Codes 0x80 to 0x9F; the rest of the page equals Latin-1. The five holes map to the C1 controls
// of the same number, as Windows' own conversion does, so that every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char kReplacement = '?';

// Reads one UTF-8 sequence at `at`, advancing it; nothing for a broken or overlong sequence.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) {
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::uint8_t> Windows1252Code(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == character) {
      return static_cast<std::uint8_t>(0x80 + i);
    }
  }
  return std::nullopt;
}

char32_t Windows1252Character(std::uint8_t code) {
  if (code >= 0x80 && code < 0xA0) {
    return kHighControls[code - 0x80];
  }
  return code;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    auto character = NextUtf8(utf8, at);
    auto code = character ? Windows1252Code(*character) : std::nullopt;
    out += code ? static_cast<char>(*code) : kReplacement;
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() * 2);
  for (char byte : ansi) {
    AppendUtf8(out, Windows1252Character(static_cast<std::uint8_t>(byte)));
  }
  return out;
}

}  // namespace tarvix
