#pragma once

#include <cstdint>

namespace tarvix {

struct BuilderSettings;

enum class StyleOutcome {
  Computed,
  /// A partial sum left the range of a 16-bit signed integer.
  Overflow,
};

/// The 32-bit style of a VB6 `Long`, with the range check of the 32-bit additions.
struct LongStyleValueResult {
  StyleOutcome Outcome = StyleOutcome::Computed;
  /// The numeric style; 0 when the outcome is `Overflow`.
  std::int32_t Value = 0;
};

struct StyleValueResult {
  StyleOutcome Outcome = StyleOutcome::Computed;
  /// The numeric style; 0 when the outcome is `Overflow`.
  std::int16_t Value = 0;
};

/// Adds icon, buttons, modality and default button into the message box's numeric style.
StyleValueResult ComputeStyleValue(const BuilderSettings& settings);

/// Adds icon, buttons, modality, default button and the VB6 flags in 32 bits, as VB6 forms the
/// style of a `Long` argument.
LongStyleValueResult ComputeLongStyleValue(const BuilderSettings& settings);

}  // namespace tarvix
