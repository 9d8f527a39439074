#include "StyleValue.h"

#include <array>
#include <limits>
#include <optional>

#include "BuilderSettings.h"

namespace tarvix {
namespace {

// One addition in 32 bits, narrowed to 16 bits with a range check. The sum is formed in 64 bits
// so that a 32-bit wrap is caught as an overflow too, instead of being undefined behaviour.
std::optional<std::int16_t> AddNarrowed(std::int16_t sum, std::int32_t addend) {
  const std::int64_t wide = std::int64_t{sum} + addend;
  if (wide < std::numeric_limits<std::int16_t>::min() ||
      wide > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(wide);
}

std::optional<std::int32_t> AddNarrowed32(std::int32_t sum, std::int32_t addend) {
  const std::int64_t wide = std::int64_t{sum} + addend;
  if (wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(wide);
}

}  // namespace

LongStyleValueResult ComputeLongStyleValue(const BuilderSettings& settings) {
  std::int32_t sum = settings.IconStyle;
  const std::array<std::int32_t, 4> addends{settings.ButtonsStyle, settings.ModalityStyle,
                                            settings.DefaultButtonStyle, settings.FlagsStyle};
  for (std::int32_t addend : addends) {
    auto next = AddNarrowed32(sum, addend);
    if (!next) {
      return {StyleOutcome::Overflow, 0};
    }
    sum = *next;
  }
  return {StyleOutcome::Computed, sum};
}

StyleValueResult ComputeStyleValue(const BuilderSettings& settings) {
  std::int16_t sum = settings.IconStyle;
  const std::array<std::int32_t, 3> addends{settings.ButtonsStyle, settings.ModalityStyle,
                                            settings.DefaultButtonStyle};
  for (std::int32_t addend : addends) {
    auto next = AddNarrowed(sum, addend);
    if (!next) {
      return {StyleOutcome::Overflow, 0};
    }
    sum = *next;
  }
  return {StyleOutcome::Computed, sum};
}

}  // namespace tarvix
