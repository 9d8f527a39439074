#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tarvix {

/// The Basic that a statement is written for.
enum class Dialect {
  /// Visual Basic 4.0, the builder's own: exactly the first version's statements.
  Vb4,
  /// Visual Basic 5 and 6 and VBA: VB4's constants, more style flags and a 32-bit style.
  Vb6,
  /// Plain LibreOffice Basic: `MB_` constants, no help arguments, no leading `+`.
  LibreOffice,
};

inline constexpr std::size_t DialectCount = 3;

/// The dialect's name on the command line: "vb4", "vb6" or "libreoffice".
std::string_view DialectName(Dialect dialect);

/// The dialect of a command-line name, or nothing for a name that is none.
std::optional<Dialect> DialectNamed(std::string_view name);

/// Every dialect, in the order of the enumeration.
std::span<const Dialect> Dialects();

}  // namespace tarvix
