// Writes the builder's picture as a PNG, for the desktop's icon theme, so that the 32-pixel icon
// stays the one picture that the builder shows, without a second copy to keep in step.
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: icon-export PICTURE.xpm OUTPUT.png\n", stderr);
    return 2;
  }
  const QImage picture(QString::fromLocal8Bit(argv[1]));
  if (picture.isNull()) {
    std::fprintf(stderr, "icon-export: cannot read %s.\n", argv[1]);
    return 1;
  }
  if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "icon-export: cannot write %s.\n", argv[2]);
    return 1;
  }
  return 0;
}
