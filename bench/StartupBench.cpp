// Starts like `tarvix --builder` (or shows a plain dialog of the same size with as many
// controls), then prints the time from the launch instant given on the command line to the end
// of the window's first paint, and the peak resident memory at that moment, and exits.
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BuilderController.h"
#include "TarvixForm.h"

namespace {

// The builder's table has 22 controls; the baseline gets as many plain buttons.
constexpr int kControls = 22;
constexpr int kColumns = 4;
constexpr QSize kClientSize{451, 286};
constexpr QSize kButtonSize{100, 25};

long long launchNanoseconds = 0;

// Reports once the first paint pass is over. The window's own paint event comes before its
// controls paint, so stopping there would leave out the text, and with it the font set-up that a
// plain dialog otherwise first meets only while its buttons paint.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, this, &FirstPaint::Report);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void Report() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - launchNanoseconds;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld\n", static_cast<double>(elapsed) / 1e6, usage.ru_maxrss);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
  }

  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 ||
      (std::strcmp(argv[1], "builder") != 0 && std::strcmp(argv[1], "baseline") != 0)) {
    std::fputs("usage: tarvix_startup_bench builder|baseline <launch time in ns since the epoch>\n",
               stderr);
    return EXIT_FAILURE;
  }
  launchNanoseconds = std::atoll(argv[2]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  FirstPaint firstPaint;
  tarvix::BuilderController builder;
  if (std::strcmp(argv[1], "builder") == 0) {
    builder.Show({});
    builder.Form()->installEventFilter(&firstPaint);
  } else {
    auto* dialog = new QDialog();
    dialog->setFixedSize(kClientSize);
    for (int i = 0; i < kControls; ++i) {
      auto* button = new QPushButton(QStringLiteral("Control %1").arg(i), dialog);
      button->setGeometry((i % kColumns) * kButtonSize.width(),
                          (i / kColumns) * kButtonSize.height(), kButtonSize.width(),
                          kButtonSize.height());
    }
    dialog->installEventFilter(&firstPaint);
    dialog->show();
  }
  return QApplication::exec();
}
