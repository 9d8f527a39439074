/*
 * Works out where a control of a self-centred form lies on the screen from its twips alone,
 * without asking the form's window, and clicks there.
 */
#include "CentredFormClick.h"

#include <QGuiApplication>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QSizeF>
#include <string>

#include "ChildProcess.h"
#include "FormGeometry.h"

namespace tarvix {

void ClickInCentredForm(QSize formTwips, QRect controlTwips) {
  constexpr int kWaitMs = 5000;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // A window has whole pixels, so the size is rounded to pixels before it goes back to twips;
  // centring the unrounded size could put the click off.
  const QSize form = TwipsSize(formTwips.width(), formTwips.height());
  const QPointF origin =
      CentredPositionTwips(QSizeF(PixelsToTwips(screen.width()), PixelsToTwips(screen.height())),
                           QSizeF(PixelsToTwips(form.width()), PixelsToTwips(form.height())));
  const QRect control =
      TwipsRect(controlTwips.x(), controlTwips.y(), controlTwips.width(), controlTwips.height());
  const QPoint target =
      QPoint(TwipsToPixels(origin.x()), TwipsToPixels(origin.y())) + control.center();
  ChildProcess::Run(ProcessRequest({"xdotool", "mousemove", std::to_string(target.x()),
                                    std::to_string(target.y()), "click", "1"}),
                    kWaitMs);
}

}  // namespace tarvix
