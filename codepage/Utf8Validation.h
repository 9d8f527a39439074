#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarvix {

/// The offset of the first byte that does not begin a well-formed UTF-8 character (no overlong
/// forms, no surrogates, nothing above U+10FFFF, nothing cut short), or nothing when all of
/// `text` is well-formed.
std::optional<std::size_t> FirstBadUtf8Byte(std::string_view text);

}  // namespace tarvix
