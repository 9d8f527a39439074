#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CallReader.h"

/// What the command line changes in each call it rewrites: only the options given, each in place
/// of what the call had.
struct SettingsChange {
  /// Texts with CR LF line breaks, as the builder holds them.
  std::optional<std::string> Message;
  std::optional<std::string> Title;
  std::optional<std::string> HelpFile;
  std::optional<std::string> HelpContext;
  std::optional<std::int16_t> Icon;
  std::optional<std::int32_t> Buttons;
  std::optional<std::int32_t> DefaultButton;
  std::optional<std::int32_t> Modality;
  /// The sum of the VB6 flags given, added to the call's own.
  std::int32_t Flags = 0;

  /// Makes the change in `call`. A text given replaces the argument's code, so that its new
  /// value is what is written.
  void ApplyTo(tarvix::ReadCall& call) const;
};
