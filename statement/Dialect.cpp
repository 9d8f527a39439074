/*
 * Turns dialects into command-line names and back through two parallel tables, where a position in
 * one stands for the same position in the other.
 */
#include "Dialect.h"

#include <algorithm>
#include <array>

namespace tarvix {
namespace {

constexpr std::array<Dialect, DialectCount> kDialects{Dialect::Vb4, Dialect::Vb6,
                                                      Dialect::LibreOffice};
// Must keep the enumeration's order, since `DialectName` uses the enumerator's value as index.
constexpr std::array<std::string_view, DialectCount> kNames{"vb4", "vb6", "libreoffice"};

}  // namespace

std::string_view DialectName(Dialect dialect) {
  return kNames[static_cast<std::size_t>(dialect)];
}

std::optional<Dialect> DialectNamed(std::string_view name) {
  // Matches case too, so "VB6" finds nothing.
  const auto found = std::ranges::find(kNames, name);
  if (found == kNames.end()) {
    return std::nullopt;
  }
  return kDialects[static_cast<std::size_t>(found - kNames.begin())];
}

std::span<const Dialect> Dialects() {
  return kDialects;
}

}  // namespace tarvix
