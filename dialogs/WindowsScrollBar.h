#pragma once

#include <QScrollBar>

namespace tarvix {

/// A horizontal scroll bar whose keys work as Windows' do: Left and Up go to the previous
/// position, Right and Down to the next, Page Up and Page Down by the large change, Home and End
/// to the ends. Qt's scroll bar inverts the arrow keys; its mouse wheel already steps as Windows'
/// does (down goes to the next position). Focused, it frames its thumb.
class WindowsScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit WindowsScrollBar(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvix
