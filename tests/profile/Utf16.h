#pragma once

#include <string>

namespace tarvix {

/// ASCII text as UTF-16LE with its byte-order mark.
inline std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace tarvix
