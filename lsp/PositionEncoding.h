#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvix::lsp {

/// What a position's character counts in a line: the protocol's UTF-16 code units unless the
/// client offers another.
enum class PositionEncoding { Utf8, Utf16, Utf32 };

/// The protocol's name: "utf-8", "utf-16" or "utf-32".
std::string_view EncodingName(PositionEncoding encoding);

/// The encoding that the server takes of those the client offers, in the client's order of
/// preference: UTF-8 when offered, since the documents are kept in it, else UTF-16, which every
/// client must speak.
PositionEncoding ChooseEncoding(std::span<const std::string> offered);

/// How many units of `encoding` the UTF-8 `text` takes.
std::size_t UnitsOf(std::string_view text, PositionEncoding encoding);

/// The byte offset in the UTF-8 `line` that `units` of `encoding` reach. A count inside a
/// character stops at its first byte, and one beyond the line at its end.
std::size_t OffsetOfUnits(std::string_view line, std::size_t units, PositionEncoding encoding);

}  // namespace tarvix::lsp
