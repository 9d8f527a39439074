#include "FormGeometry.h"

#include <QGuiApplication>
#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <cmath>

namespace tarvix {

int TwipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

double PixelsToTwips(double pixels) {
  return pixels * TwipsPerPixel;
}

QRect TwipsRect(int left, int top, int width, int height) {
  const int x = TwipsToPixels(left);
  const int y = TwipsToPixels(top);
  return {x, y, TwipsToPixels(left + width) - x, TwipsToPixels(top + height) - y};
}

QSize TwipsSize(int width, int height) {
  return TwipsRect(0, 0, width, height).size();
}

QPointF CentredPositionTwips(const QSizeF& screenTwips, const QSizeF& windowTwips) {
  const float left =
      (static_cast<float>(screenTwips.width()) - static_cast<float>(windowTwips.width())) / 2.0F;
  const float top =
      (static_cast<float>(screenTwips.height()) - static_cast<float>(windowTwips.height())) / 2.0F;
  return {left, top};
}

void CentreOnPrimaryScreen(QWidget* window) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // A native window knows the frame its platform will give it; under an X11 window manager the
  // frame is only known once the window has been mapped, so it counts as zero until then.
  window->winId();
  const QSize outer = window->frameGeometry().size();
  const QPointF position =
      CentredPositionTwips(QSizeF(PixelsToTwips(screen.width()), PixelsToTwips(screen.height())),
                           QSizeF(PixelsToTwips(outer.width()), PixelsToTwips(outer.height())));
  window->move(TwipsToPixels(position.x()), TwipsToPixels(position.y()));
}

}  // namespace tarvix
