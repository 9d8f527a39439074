/*
 * Checks that a Qt message box built from a numeric Windows style behaves like the Windows one.
 * One table of styles runs through three tests: the box's properties, the order of its buttons on
 * screen, and what Esc does. The remaining tests cover an empty title and the tie to the owner
 * window, which the box blocks but must outlive.
 */
#include "StyledMessageBox.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

namespace tarvix {
namespace {

struct BoxCase {
  int Style;
  std::vector<int> Buttons;
  int DefaultButton;
  /// The button Esc presses, or 0 when Esc does nothing.
  int EscButton;
  QMessageBox::Icon Icon;

  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << "style " << c.Style; }
};

class StyledMessageBoxTest : public testing::TestWithParam<BoxCase> {
 protected:
  // A member of the fixture, so it outlives the box that each test body creates over it.
  QWidget owner_;
};

TEST_P(StyledMessageBoxTest, LaysOutTheBoxAsWindowsDoes) {
  const BoxCase& c = GetParam();
  StyledMessageBox box(&owner_, "Message", c.Style, "Title");
  EXPECT_EQ(box.WindowsButtons(), c.Buttons);
  EXPECT_EQ(box.icon(), c.Icon);
  EXPECT_EQ(box.WindowsNumberOf(box.defaultButton()), c.DefaultButton);
  EXPECT_EQ(box.windowModality(), Qt::WindowModal);
  EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), (c.Style & 4096) != 0);
}

TEST_P(StyledMessageBoxTest, ButtonsStandLeftToRightInWindowsOrder) {
  const BoxCase& c = GetParam();
  StyledMessageBox box(&owner_, "Message", c.Style, "Title");
  // Showing the box makes its layout place the buttons; before that their x positions mean
  // nothing.
  box.show();
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* button : box.buttons()) {
    buttons.push_back(button);
  }
  // buttons() promises no screen order, so the buttons are sorted by their left edge, measured in
  // the box's own coordinates.
  std::ranges::sort(buttons, {},
                    [&box](QAbstractButton* b) { return b->mapTo(&box, QPoint()).x(); });
  std::vector<int> order;
  for (QAbstractButton* button : buttons) {
    order.push_back(box.WindowsNumberOf(button));
  }
  EXPECT_EQ(order, c.Buttons);
}

TEST_P(StyledMessageBoxTest, EscPressesOnlyWhatWindowsAllows) {
  const BoxCase& c = GetParam();
  StyledMessageBox box(&owner_, "Message", c.Style, "Title");
  box.show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent straight to the box, so the test needs no keyboard focus. Where Esc does nothing,
  // clickedButton() is null and has to map to 0.
  QCoreApplication::sendEvent(&box, &esc);
  EXPECT_EQ(box.WindowsNumberOf(box.clickedButton()), c.EscButton);
  EXPECT_EQ(box.isVisible(), c.EscButton == 0);
}

// In 48 + 2 + 512, the 2 gives buttons 3, 4 and 5, 48 the warning icon, and 512 makes the third
// button, 5, the default. With 5 + 512 there are only two buttons, so the default falls back to
// the first, 4.
INSTANTIATE_TEST_SUITE_P(
    Styles, StyledMessageBoxTest,
    testing::Values(BoxCase{16, {1}, 1, 1, QMessageBox::Critical},
                    BoxCase{0 + 1 + 256, {1, 2}, 2, 2, QMessageBox::NoIcon},
                    BoxCase{48 + 2 + 512, {3, 4, 5}, 5, 0, QMessageBox::Warning},
                    BoxCase{32 + 3 + 256, {6, 7, 2}, 7, 2, QMessageBox::Question},
                    BoxCase{64 + 4 + 4096, {6, 7}, 6, 0, QMessageBox::Information},
                    BoxCase{5 + 512, {4, 2}, 4, 2, QMessageBox::NoIcon}));

TEST(StyledMessageBoxTitle, AnEmptyTitleStaysEmpty) {
  StyledMessageBox box(nullptr, "", 0, "");
  EXPECT_EQ(box.windowTitle(), QString());
  EXPECT_EQ(box.text(), QString());
}

// A window with one button, and whether a click on its window reaches the button, as the window
// system's clicks do, through Qt's blocking of windows under a modal box.
class ClickableWindow {
 public:
  ClickableWindow() : button_(new QPushButton(QStringLiteral("Press"), window_.get())) {
    window_->show();
  }
  QWidget* Window() const { return window_.get(); }
  void Close() { window_.reset(); }
  bool TakesAClick() const {
    QSignalSpy clicked(button_, &QPushButton::clicked);
    // The click goes to the native window rather than the button, because an event sent to the
    // widget itself would bypass the modal blocking. The native window exists only once the widget
    // has been shown.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                      button_->mapTo(window_.get(), button_->rect().center()));
    return clicked.count() == 1;
  }

 private:
  // Declared before button_, whose initializer uses it as the parent.
  std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
  // Owned by the window as its child, so TakesAClick() must not be called after Close().
  QPushButton* button_;
};

TEST(StyledMessageBoxOwner, BlocksItsOwnerAloneAsTheOwnersTransientWindowAndOutlivesIt) {
  ClickableWindow owner;
  ClickableWindow other;
  auto box = std::make_unique<StyledMessageBox>(owner.Window(), "Message", 0, "Title");
  box->show();
  ASSERT_NE(box->windowHandle(), nullptr);
  EXPECT_EQ(box->parent(), nullptr);
  EXPECT_EQ(box->windowHandle()->transientParent(), owner.Window()->windowHandle());
  EXPECT_FALSE(owner.TakesAClick());
  EXPECT_TRUE(other.TakesAClick());
  // A QPointer turns null when its object is destroyed, so it shows whether deleting the owner
  // took the box along.
  const QPointer<StyledMessageBox> watched = box.get();
  owner.Close();
  EXPECT_FALSE(watched.isNull()) << "the box went with its owner";
  EXPECT_TRUE(box->isVisible());
}

}  // namespace
}  // namespace tarvix
