/*
 * Checks the shapes drawn in the program's small pictures, which are read from Qt resources. The
 * outline and smiley tests turn a picture into a set of pixel coordinates by colour and then judge
 * the geometry of that set: whether a curve is closed, and whether two eyes are upright and
 * symmetric. The last test judges no shapes but writes enlarged copies to the screenshot folder.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <set>
#include <vector>

namespace tarvix {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// Only fully opaque pixels count. qRgb gives alpha 255, so the colours passed in need an alpha of
// 0xFF to match at all.
Pixels OfColours(const QImage& image, const std::vector<QRgb>& colours) {
  Pixels pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 255 &&
          std::find(colours.begin(), colours.end(),
                    qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel))) != colours.end()) {
        pixels.insert({x, y});
      }
    }
  }
  return pixels;
}

// Counts the up to eight pixels around `at` that are in the set, diagonals included. Positions
// beyond the picture's edge are simply not in it, so they need no check.
int Neighbours(const Pixels& pixels, std::pair<int, int> at) {
  int count = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && pixels.contains({at.first + dx, at.second + dy})) {
        ++count;
      }
    }
  }
  return count;
}

struct OutlineCase {
  const char* Picture;
  std::vector<QRgb> Outline;

  friend void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.Picture; }
};

class OutlineTest : public testing::TestWithParam<OutlineCase> {};

// A closed curve without spurs: every pixel of it continues on both sides, and no single pixel
// sticks out at its top, bottom, left or right.
TEST_P(OutlineTest, IsAClosedCurveWithoutSpurs) {
  const QImage image =
      QImage(QString::fromUtf8(GetParam().Picture)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  const Pixels outline = OfColours(image, GetParam().Outline);
  ASSERT_FALSE(outline.empty());
  // Each extreme starts just outside the picture, so that the first pixel replaces all four.
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  for (const auto& pixel : outline) {
    EXPECT_GE(Neighbours(outline, pixel), 2)
        << "loose end at row " << pixel.second << ", column " << pixel.first;
    left = std::min(left, pixel.first);
    right = std::max(right, pixel.first);
    top = std::min(top, pixel.second);
    bottom = std::max(bottom, pixel.second);
  }
  const auto count = [&outline](auto&& on) {
    return std::count_if(outline.begin(), outline.end(), on);
  };
  // The neighbour count alone misses a spike on a flat run: above (5,3), (6,3), (7,3) a pixel at
  // (6,2) has three neighbours. It is alone in its row, though, so the count here is 1.
  EXPECT_GE(count([top](auto p) { return p.second == top; }), 2) << "spur at the top, row " << top;
  EXPECT_GE(count([bottom](auto p) { return p.second == bottom; }), 2)
      << "spur at the bottom, row " << bottom;
  EXPECT_GE(count([left](auto p) { return p.first == left; }), 2)
      << "spur at the left, column " << left;
  EXPECT_GE(count([right](auto p) { return p.first == right; }), 2)
      << "spur at the right, column " << right;
}

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDarkRed = 0xFF800000;

INSTANTIATE_TEST_SUITE_P(
    Pictures, OutlineTest,
    testing::Values(OutlineCase{":/tarvix/pictures/IconCritical.xpm", {kDarkRed}},
                    OutlineCase{":/tarvix/pictures/IconQuestion.xpm", {kBlack}},
                    OutlineCase{":/tarvix/pictures/IconInformation.xpm", {kBlack}}),
    [](const testing::TestParamInfo<OutlineCase>& info) {
      // Test names may hold no slashes or dots: ":/tarvix/pictures/IconCritical.xpm" becomes
      // "IconCritical".
      return QString::fromUtf8(info.param.Picture)
          .section('/', -1)
          .section('.', 0, 0)
          .toStdString();
    });

// The black pixels of a smiley that do not touch its outline, grouped into 8-connected shapes.
std::vector<Pixels> Marks(const QImage& image) {
  // A flood fill that takes shapes out of `black` until none is left. The outline comes back as a
  // shape like the others, and the caller sorts it out by its bounds.
  Pixels black = OfColours(image, {kBlack});
  std::vector<Pixels> shapes;
  while (!black.empty()) {
    Pixels shape;
    std::vector<std::pair<int, int>> todo{*black.begin()};
    while (!todo.empty()) {
      const auto at = todo.back();
      todo.pop_back();
      // Erasing doubles as the visited mark: a position that is not black, or was already taken,
      // erases nothing and is skipped. So a pixel lands in one shape only and the fill ends.
      if (black.erase(at) == 0) {
        continue;
      }
      shape.insert(at);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          todo.push_back({at.first + dx, at.second + dy});
        }
      }
    }
    shapes.push_back(shape);
  }
  return shapes;
}

// Starts from a null rectangle, which a union ignores, so the first pixel sets the bounds. An
// empty shape gives a null rectangle.
QRect Bounds(const Pixels& shape) {
  QRect bounds;
  for (const auto& [x, y] : shape) {
    bounds |= QRect(x, y, 1, 1);
  }
  return bounds;
}

class SmileyTest : public testing::TestWithParam<const char*> {};

TEST_P(SmileyTest, HasTwoUprightOvalEyesInItsUpperHalf) {
  const QImage image = QImage(QString::fromUtf8(GetParam())).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  std::vector<Pixels> eyes;
  for (const Pixels& shape : Marks(image)) {
    const QRect bounds = Bounds(shape);
    // The outline spans the whole picture and the mouth lies in the lower half.
    if (bounds.width() < image.width() / 2 && bounds.bottom() < image.height() / 2) {
      // In a picture of 32 by 32 pixels, an eye is at most 15 wide and its lowest row is at most
      // 15.
      eyes.push_back(shape);
    }
  }
  // Eyes that run together, or a further small mark in the upper half, change the count and fail
  // here.
  ASSERT_EQ(eyes.size(), 2U);
  for (const Pixels& eye : eyes) {
    const QRect bounds = Bounds(eye);
    SCOPED_TRACE(testing::Message() << "eye at column " << bounds.left());
    EXPECT_GT(bounds.height(), bounds.width());
    // An oval is the same on both sides of its upright axis.
    for (const auto& [x, y] : eye) {
      // QRect::right() is the last column inside, so left + right - x mirrors x: with columns 4 to
      // 6, 4 pairs with 6 and 5 with itself.
      EXPECT_TRUE(eye.contains({bounds.left() + bounds.right() - x, y}))
          << "row " << y << ", column " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SmileyTest,
    testing::Values(":/tarvix/pictures/Smiley16.xpm", ":/tarvix/pictures/Smiley32.xpm"),
    [](const testing::TestParamInfo<const char*>& info) {
      return QString::fromUtf8(info.param).section('/', -1).section('.', 0, 0).toStdString();
    });

// For a person to look at each picture at 8x, as it has to be checked.
TEST(PicturesTest, EachIsSavedAtEightTimesItsSize) {
  // Creates missing parent folders as well; saving an image creates none.
  QDir().mkpath(TARVIX_SCREENSHOT_DIR "/pictures-8x");
  const QDir pictures(QStringLiteral(":/tarvix/pictures"));
  // With an empty listing the loop below would check nothing and the test would pass.
  ASSERT_FALSE(pictures.entryList().isEmpty());
  for (const QString& name : pictures.entryList()) {
    const QImage picture(pictures.filePath(name));
    // The fast transformation does not blend colours, so each pixel becomes a sharp 8 by 8 block
    // and a 16 by 16 picture comes out at 128 by 128.
    const QImage zoomed =
        picture.scaled(picture.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A picture that cannot be read stays a null image through the scaling, and saving it fails,
    // so it is reported here by name.
    EXPECT_TRUE(zoomed.save(
        QStringLiteral(TARVIX_SCREENSHOT_DIR "/pictures-8x/%1.png").arg(name.section('.', 0, 0))))
        << name.toStdString();
  }
}

}  // namespace
}  // namespace tarvix
