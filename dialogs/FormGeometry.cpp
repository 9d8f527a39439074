#include "FormGeometry.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <cmath>
#include <cstdio>

#include "WaylandDesktop.h"
#include "X11Desktop.h"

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
  // A Wayland compositor places every window itself and takes no position from a client.
  if (WaylandDesktop::InUse()) {
    return;
  }
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // A native window knows the frame its platform gives it. An X11 window manager frames a window
  // only when it is mapped, so before that the frame is asked of the window manager, and the
  // position Qt then takes for the client's is moved in by the frame's top left.
  window->winId();
  QSize outer = window->frameGeometry().size();
  QPoint clientOffset;
  if (outer == window->size()) {
    const QMargins frame = X11Desktop::ExpectedFrame(window);
    outer = window->size().grownBy(frame);
    clientOffset = QPoint(frame.left(), frame.top());
  }
  const QPointF position =
      CentredPositionTwips(QSizeF(PixelsToTwips(screen.width()), PixelsToTwips(screen.height())),
                           QSizeF(PixelsToTwips(outer.width()), PixelsToTwips(outer.height())));
  window->move(QPoint(TwipsToPixels(position.x()), TwipsToPixels(position.y())) + clientOffset);
}

}  // namespace tarvix
