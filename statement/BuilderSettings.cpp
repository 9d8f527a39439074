/*
 * Builds the starting choices from placeholder texts and the first entry of each style table, so
 * reordering a table changes them.
 */
#include "BuilderSettings.h"

#include "StyleTables.h"

namespace tarvix {

BuilderSettings InitialBuilderSettings() {
  BuilderSettings settings;
  settings.MessageText = "Your Dialog Message here.";
  settings.TitleText = "Dialog";
  settings.HelpContextText = "0";
  // The dereference needs `FirstIconPosition` to have an icon value.
  settings.IconStyle = *IconValueAt(FirstIconPosition);
  settings.ButtonsStyle = ButtonSetOptions().front().ItemNumber;
  settings.DefaultButtonStyle = DefaultButtonOptions().front().ItemNumber;
  settings.ModalityStyle = ModalityOptions().front().ItemNumber;
  return settings;
}

}  // namespace tarvix
