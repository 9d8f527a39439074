#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace tarvix {
namespace {

constexpr int kPictureSize = 32;
// How far, on average over the picture and at most at all but a few pixels, a larger icon
// shrunk back to 32 pixels may stand from the picture in any colour channel: smooth shapes
// blend the picture's edges, and round its corners, but put nothing where it has none.
constexpr int kMeanDifference = 8;
constexpr int kPixelDifference = 128;
constexpr int kPixelsFarOff = 8;

QImage Icon(int size) {
  return QImage(QStringLiteral(TARVIX_ICON_DIR "/%1/io.github.ombrel.tarvix.png").arg(size))
      .convertToFormat(QImage::Format_ARGB32);
}

QImage Picture() {
  return QImage(QStringLiteral(TARVIX_PICTURE)).convertToFormat(QImage::Format_ARGB32);
}

// `image` as it looks on a plain background, so that transparent pixels compare as what shows.
QImage On(const QImage& image, QColor background) {
  QImage shown(image.size(), QImage::Format_RGB32);
  shown.fill(background);
  QPainter(&shown).drawImage(0, 0, image);
  return shown;
}

int ChannelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

TEST(DesktopIconTest, TheThirtyTwoPixelIconIsTheBuildersPicture) {
  const QImage icon = Icon(kPictureSize);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon, Picture());
}

class LargerIconTest : public testing::TestWithParam<int> {};

TEST_P(LargerIconTest, IsThePictureInSmoothShapes) {
  const int size = GetParam();
  const QImage icon = Icon(size);
  ASSERT_FALSE(icon.isNull());
  ASSERT_EQ(icon.size(), QSize(size, size));
  const QImage picture = On(Picture(), Qt::white);
  const QImage shrunk =
      On(icon, Qt::white)
          .scaled(kPictureSize, kPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  long total = 0;
  int farOff = 0;
  for (int y = 0; y < kPictureSize; ++y) {
    for (int x = 0; x < kPictureSize; ++x) {
      const int difference = ChannelDifference(picture.pixel(x, y), shrunk.pixel(x, y));
      total += difference;
      farOff += difference > kPixelDifference ? 1 : 0;
    }
  }
  EXPECT_LE(total / (kPictureSize * kPictureSize), kMeanDifference);
  EXPECT_LE(farOff, kPixelsFarOff);
  // An enlarged picture has the picture's few colours and hard edges; smooth shapes blend theirs
  // into the background and into each other.
  std::set<QRgb> colours;
  int blended = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const QRgb pixel = icon.pixel(x, y);
      colours.insert(pixel);
      blended += qAlpha(pixel) != 0 && qAlpha(pixel) != 255 ? 1 : 0;
    }
  }
  EXPECT_GT(colours.size(), 4 * 7U) << "the picture has 7 colours";
  EXPECT_GT(blended, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargerIconTest, testing::Values(64, 128));

// Every size beside the others, on a light and on a dark background, as docks and software
// centres show them.
TEST(DesktopIconTest, IsPhotographedAtEverySize) {
  constexpr int kGap = 16;
  const int sizes[] = {kPictureSize, 64, 128};
  const QColor backgrounds[] = {QColor(0xf0, 0xf0, 0xf0), QColor(0x30, 0x30, 0x30)};
  QImage sheet(kGap + (kPictureSize + 64 + 128 + 3 * kGap), 2 * (128 + kGap) + kGap,
               QImage::Format_RGB32);
  QPainter painter(&sheet);
  int top = 0;
  for (const QColor& background : backgrounds) {
    painter.fillRect(0, top, sheet.width(), sheet.height() - top, background);
    int left = kGap;
    for (const int size : sizes) {
      const QImage icon = Icon(size);
      ASSERT_FALSE(icon.isNull()) << size;
      painter.drawImage(left, top + kGap + 128 - size, icon);
      left += size + kGap;
    }
    top += 128 + kGap;
  }
  painter.end();
  QDir().mkpath(QStringLiteral(TARVIX_SCREENSHOT_DIR));
  EXPECT_TRUE(sheet.save(QStringLiteral(TARVIX_SCREENSHOT_DIR "/icons.png")));
  // The 128-pixel icon four times over, to look at its shapes.
  EXPECT_TRUE(Icon(128)
                  .scaled(512, 512, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                  .save(QStringLiteral(TARVIX_SCREENSHOT_DIR "/icon-128-4x.png")));
}

}  // namespace
}  // namespace tarvix
