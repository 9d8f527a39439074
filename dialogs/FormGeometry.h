#pragma once

class QPoint;
class QPointF;
class QRect;
class QSize;
class QSizeF;
class QWidget;

namespace tarvix {

/// The forms are defined in twips; one pixel at 96 dots per inch is 15 twips. Qt's device-
/// independent pixels are those pixels, and Qt scales them for high-DPI screens.
inline constexpr int TwipsPerPixel = 15;

/// Twips to device-independent pixels, rounded to the nearest pixel.
int TwipsToPixels(double twips);
/// Device-independent pixels to twips.
double PixelsToTwips(double pixels);

/// A control's rectangle from its twips. The edges are converted, not the width and height, so
/// controls whose edges touch in twips still touch in pixels.
QRect TwipsRect(int left, int top, int width, int height);
/// A client area of the given twips.
QSize TwipsSize(int width, int height);

/// Where a window goes to be centred on the screen, in twips: half the difference of the
/// sizes, in single precision, unrounded and unclamped, so a window larger than the screen
/// gets a negative position.
QPointF CentredPositionTwips(const QSizeF& screenTwips, const QSizeF& windowTwips);

/// Moves `window` to the centre of the primary screen by its outer size; on Wayland, leaves it
/// where the compositor puts it.
void CentreOnPrimaryScreen(QWidget* window);

}  // namespace tarvix
