/*
 * Overwrites the settings of a call already read with the options that were given, each absent one
 * leaving its setting as read, while flags are merged instead.
 */
#include "SettingsChange.h"

namespace {

void Replace(const std::optional<std::string>& given, std::string& text,
             tarvix::ArgumentSource& source) {
  // An empty text that was given still replaces the call's; only an absent one does not.
  if (given) {
    text = *given;
    source = {};
  }
}

template <typename Style>
void Replace(const std::optional<Style>& given, Style& style) {
  if (given) {
    style = *given;
  }
}

}  // namespace

void SettingsChange::ApplyTo(tarvix::ReadCall& call) const {
  tarvix::BuilderSettings& settings = call.Settings;
  Replace(Message, settings.MessageText, call.Sources.Message);
  Replace(Title, settings.TitleText, call.Sources.Title);
  Replace(HelpFile, settings.HelpFileText, call.Sources.HelpFile);
  if (HelpContext) {
    settings.HelpContextText = *HelpContext;
  }
  Replace(Icon, settings.IconStyle);
  Replace(Buttons, settings.ButtonsStyle);
  Replace(DefaultButton, settings.DefaultButtonStyle);
  Replace(Modality, settings.ModalityStyle);
  // OR can set flags but not clear them.
  settings.FlagsStyle |= Flags;
}
