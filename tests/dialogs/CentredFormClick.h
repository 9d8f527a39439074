#pragma once

#include <QRect>
#include <QSize>

namespace tarvix {

/// Clicks, with xdotool on this process's display, the control at `controlTwips` of a form of
/// client size `formTwips` that has centred itself on the primary screen without a window
/// manager's frame; both are in twips, as the forms define them.
void ClickInCentredForm(QSize formTwips, QRect controlTwips);

}  // namespace tarvix
