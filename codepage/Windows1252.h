#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix {

/// The Windows-1252 code of a Unicode character, or nothing when the code page lacks it.
std::optional<std::uint8_t> Windows1252Code(char32_t character);

/// The Unicode character of a Windows-1252 code; the five unassigned codes map to C1 controls.
char32_t Windows1252Character(std::uint8_t code);

/// UTF-8 to Windows-1252. Characters the code page lacks, and broken UTF-8, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

/// Windows-1252 to UTF-8; every byte has a character, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view ansi);

}  // namespace tarvix
