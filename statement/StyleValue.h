#pragma once

#include <cstdint>

namespace tarvix {

struct BuilderSettings;

enum class StyleOutcome {
  Computed,
  /// A partial sum left the range of a 16-bit signed integer.
  Overflow,
};

struct StyleValueResult {
  StyleOutcome Outcome = StyleOutcome::Computed;
  /// The numeric style; 0 when the outcome is `Overflow`.
  std::int16_t Value = 0;
};

/// Adds icon, buttons, modality and default button into the message box's numeric style.
StyleValueResult ComputeStyleValue(const BuilderSettings& settings);

}  // namespace tarvix
