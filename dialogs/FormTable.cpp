#include "FormTable.h"

#include <qdrawutil.h>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "FormGeometry.h"
#include "LineTextBox.h"
#include "PlainTextBox.h"
#include "WindowsScrollBar.h"

namespace tarvix {
namespace {

constexpr double kFormFontPoints = 7.5;
constexpr char kFormFace[] = "Liberation Sans";
constexpr char kClassicDialogFace[] = "MS Sans Serif";
// A frame's caption breaks the frame's top line from this far in, and its text starts this far
// in; the gap ends as far after the text.
constexpr int kCaptionGapLeft = 6;
constexpr int kCaptionGapMargin = 2;

// A frame as the form draws one: an etched line whose top runs through the middle of the caption,
// which breaks it. Fusion, Qt's usual style here, puts a group box's title above its frame.
class FormFrame : public QGroupBox {
 public:
  FormFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int lineTop = title().isEmpty() ? 0 : metrics.height() / 2;
    // Sunken, one pixel wide and no middle line: the etched frame of Windows' forms.
    qDrawShadeRect(&painter, rect().adjusted(0, lineTop, 0, 0), palette(), true, 1, 0);
    if (title().isEmpty()) {
      return;
    }
    const QRect text(kCaptionGapLeft + kCaptionGapMargin, 0, metrics.horizontalAdvance(title()),
                     metrics.height());
    painter.fillRect(text.adjusted(-kCaptionGapMargin, 0, kCaptionGapMargin, 0),
                     palette().window());
    style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          title(), QPalette::WindowText);
  }
};

// Paints a label's background behind its text only, before the label paints the text.
class TextBackground : public QObject {
 public:
  explicit TextBackground(QLabel* label) : QObject(label) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* label = static_cast<QLabel*>(watched);
      const QRect text = label->fontMetrics().boundingRect(
          label->contentsRect(), static_cast<int>(label->alignment()), label->text());
      QPainter painter(label);
      painter.fillRect(text.intersected(label->rect()),
                       label->palette().brush(label->backgroundRole()));
    }
    return false;
  }
};

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
  const QString caption = row.Caption == nullptr ? QString() : QString::fromUtf8(row.Caption);
  switch (row.Kind) {
    case ControlKind::CommandButton: {
      auto* button = new QPushButton(caption, parent);
      // Enter presses no button, focused or not.
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setTextFormat(Qt::PlainText);
      label->setAutoFillBackground(true);
      return label;
    }
    case ControlKind::Frame: {
      auto* frame = new FormFrame(caption, parent);
      frame->setFocusPolicy(Qt::NoFocus);
      return frame;
    }
    case ControlKind::OneLineTextBox:
      return new LineTextBox(caption, parent);
    case ControlKind::MultiLineTextBox: {
      auto* box = new PlainTextBox(caption, parent);
      box->setLineWrapMode(QPlainTextEdit::NoWrap);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setTabChangesFocus(true);
      return box;
    }
    case ControlKind::DropDownList:
      return new QComboBox(parent);
    case ControlKind::HorizontalScrollBar:
      return new WindowsScrollBar(parent);
    case ControlKind::Image:
      return new QLabel(parent);
  }
  return nullptr;
}

}  // namespace

FormControls BuildControls(QWidget* form, std::span<const ControlRow> rows) {
  FormControls controls;
  controls.reserve(rows.size());
  for (const ControlRow& row : rows) {
    QWidget* container = form;
    // The container is one of the rows made before, found in the table, not among the widgets.
    for (std::size_t made = 0; row.Container != nullptr && made < controls.size(); ++made) {
      if (std::string_view(rows[made].Name) == row.Container) {
        container = controls[made];
      }
    }
    QWidget* control = CreateControl(row, container);
    control->setObjectName(QString::fromUtf8(row.Name));
    control->setGeometry(TwipsRect(row.Left, row.Top, row.Width, row.Height));
    control->setProperty("tabIndex", row.TabIndex);
    control->setProperty("helpTopic", row.Topic);
    controls.push_back(control);
  }
  // Later siblings paint over earlier ones, so raising from the back of the table to its front
  // leaves the first row on top.
  for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
    (*control)->raise();
  }
  std::vector<QWidget*> focusable;
  for (QWidget* control : controls) {
    if (control->focusPolicy() != Qt::NoFocus && control->property("tabIndex").toInt() >= 0) {
      focusable.push_back(control);
    }
  }
  std::ranges::stable_sort(
      focusable, {}, [](const QWidget* control) { return control->property("tabIndex").toInt(); });
  for (std::size_t i = 1; i < focusable.size(); ++i) {
    QWidget::setTabOrder(focusable[i - 1], focusable[i]);
  }
  return controls;
}

QFont FormDefaultFont() {
  QFont font(QString::fromUtf8(kFormFace));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(kFormFontPoints);
  return font;
}

QFont ClassicDialogFont(double points) {
  const QString classic = QString::fromUtf8(kClassicDialogFace);
  if (QFont::substitutes(classic).isEmpty()) {
    QFont::insertSubstitution(classic, QString::fromUtf8(kFormFace));
  }
  QFont font(classic);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

void SizeToText(QLabel* label) {
  label->setAutoFillBackground(false);
  label->installEventFilter(new TextBackground(label));
}

}  // namespace tarvix
