// Writes the builder's picture as a PNG of the given size, for the desktop's icon theme. The
// larger sizes are exact enlargements (each pixel becomes a square), so the icon stays the one
// picture that the builder shows, without a second copy to keep in step.
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: icon-export PICTURE.xpm SIZE OUTPUT.png\n", stderr);
    return 2;
  }
  const QImage picture(QString::fromLocal8Bit(argv[1]));
  const int size = QString::fromLatin1(argv[2]).toInt();
  if (picture.isNull() || size <= 0 || size % picture.width() != 0) {
    std::fprintf(stderr, "icon-export: cannot enlarge %s to %s pixels.\n", argv[1], argv[2]);
    return 1;
  }
  const QImage icon = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "icon-export: cannot write %s.\n", argv[3]);
    return 1;
  }
  return 0;
}
