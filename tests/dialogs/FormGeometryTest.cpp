/*
 * Pins down the arithmetic that turns twips into pixels, at 15 twips to the pixel, and that
 * centres a window on the screen. The first suites check the pure functions with fixed numbers;
 * the last test moves a real widget on whatever screen the platform offers, so it derives its
 * expectations from that screen's size.
 */
#include "FormGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QGuiApplication>
#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QSizeF>
#include <QWidget>

namespace tarvix {
namespace {

struct RectCase {
  int Left, Top, Width, Height;
  QRect Pixels;

  friend void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.Left << "," << c.Top << " " << c.Width << "x" << c.Height;
  }
};

class TwipsRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(TwipsRectTest, ConvertsTheEdges) {
  const RectCase& c = GetParam();
  EXPECT_EQ(TwipsRect(c.Left, c.Top, c.Width, c.Height), c.Pixels);
}

// With 7 and 16, the left edge 7/15 rounds to 0 and the right edge 23/15 to 2, so the width is 2
// although 16/15 alone would round to 1. The next rectangle starts at 23 and so at pixel 2, where
// the first one ends.
INSTANTIATE_TEST_SUITE_P(
    Rects, TwipsRectTest,
    testing::Values(RectCase{5340, 3780, 1035, 375, QRect(356, 252, 69, 25)},
                    RectCase{0, -60, 4755, 2475, QRect(0, -4, 317, 165)},
                    RectCase{-120, 180, 3135, 375, QRect(-8, 12, 209, 25)},
                    // Off-grid edges round each on its own, so neighbours still touch.
                    RectCase{7, 7, 16, 16, QRect(0, 0, 2, 2)},
                    RectCase{23, 23, 15, 15, QRect(2, 2, 1, 1)}));

TEST(TwipsSizeTest, TheBuilderIs451By286) {
  EXPECT_EQ(TwipsSize(6765, 4290), QSize(451, 286));
}

struct CentreCase {
  QSizeF Screen;
  QSizeF Window;
  QPointF Position;

  friend void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.Window.width() << "x" << c.Window.height() << " on " << c.Screen.width() << "x"
        << c.Screen.height();
  }
};

class CentredPositionTest : public testing::TestWithParam<CentreCase> {};

TEST_P(CentredPositionTest, IsHalfTheDifferenceUnroundedAndUnclamped) {
  const CentreCase& c = GetParam();
  EXPECT_EQ(CentredPositionTwips(c.Screen, c.Window), c.Position);
}

// (15360 - 6765) / 2 = 4297.5 keeps its half, and (9600 - 12000) / 2 = -1200 stays negative.
INSTANTIATE_TEST_SUITE_P(Sizes, CentredPositionTest,
                         testing::Values(CentreCase{{15360, 11520}, {6765, 4290}, {4297.5, 3615}},
                                         CentreCase{{9600, 7200}, {9600, 7200}, {0, 0}},
                                         CentreCase{{9600, 7200}, {12000, 9015}, {-1200, -907.5}}));

TEST(CentreOnPrimaryScreenTest, AWindowLargerThanTheScreenGetsANegativePosition) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  QWidget window;
  window.resize(screen.width() + 300, screen.height() + 200);
  CentreOnPrimaryScreen(&window);
  const QRect frame = window.frameGeometry();
  EXPECT_LT(frame.x(), 0);
  EXPECT_LT(frame.y(), 0);
  // A window sits on whole pixels, so an odd difference leaves it half a pixel from the exact
  // centre.
  EXPECT_NEAR(frame.x(), (screen.width() - frame.width()) / 2.0, 0.5);
  EXPECT_NEAR(frame.y(), (screen.height() - frame.height()) / 2.0, 0.5);
}

}  // namespace
}  // namespace tarvix
