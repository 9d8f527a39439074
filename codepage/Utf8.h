#pragma once

#include <string>

namespace tarvix {

/// Appends the UTF-8 bytes of a Unicode code point to `out`.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace tarvix
