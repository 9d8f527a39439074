#pragma once

#include <cstdint>
#include <string>

namespace tarvix {

/// The choices that describe one message box, as the builder dialog holds them.
///
/// Texts are UTF-8 and are taken exactly as typed; a line break in `MessageText` is CR LF.
struct BuilderSettings {
  std::string MessageText;
  std::string TitleText;
  std::string HelpFileText;
  /// Kept as text because the developer may type a constant's name.
  std::string HelpContextText;
  std::int16_t IconStyle = 0;
  std::int32_t ButtonsStyle = 0;
  std::int32_t DefaultButtonStyle = 0;
  std::int32_t ModalityStyle = 0;
  /// The sum of the flags that only VB6 has (Help button, foreground, right, right to left); the
  /// builder has none of them, so it leaves this 0.
  std::int32_t FlagsStyle = 0;
};

/// The settings that the builder dialog shows right after it loads.
BuilderSettings InitialBuilderSettings();

}  // namespace tarvix
