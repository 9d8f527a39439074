/*
 * Turns plain navigation keys into slider actions, leaving other keys to the base class, and
 * paints a focus frame over the thumb once the bar itself is drawn.
 */
#include "WindowsScrollBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

namespace tarvix {
namespace {

// The focus frame sits this far inside the thumb, clear of its edge.
constexpr int kFocusInset = 2;

std::optional<QAbstractSlider::SliderAction> ActionOfKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return std::nullopt;
  }
}

}  // namespace

WindowsScrollBar::WindowsScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  // Tab and click both give focus, which the keys and the frame depend on.
  setFocusPolicy(Qt::StrongFocus);
}

void WindowsScrollBar::keyPressEvent(QKeyEvent* event) {
  const std::optional<SliderAction> action = ActionOfKey(event->key());
  // Numeric pad keys carry KeypadModifier, so it is masked out; Ctrl+Left still goes to the base
  // class.
  if (!action || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  // The value stays within the range: at the maximum, Right changes nothing, yet is accepted and
  // so not passed to the parent.
  triggerAction(*action);
  event->accept();
}

void WindowsScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) {
    return;
  }
  QStyleOptionSlider slider;
  initStyleOption(&slider);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  // The style gives the thumb's current place; a 20 by 16 thumb gets a 16 by 12 frame.
  focus.rect = style()
                   ->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSlider, this)
                   .adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
  focus.backgroundColor = palette().color(QPalette::Button);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

}  // namespace tarvix
