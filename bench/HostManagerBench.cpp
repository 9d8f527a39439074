// The reference host's Add-In Manager, opened from its menu until its list has painted, with
// VB.INI holding FEW keys and with it holding MANY, the runs of both sizes taken by turns, and
// closed after each. Prints one "manager_us_KEYS microseconds" line for each size, the median of
// its runs. VB.INI lies in FOLDER/keys-KEYS, which the program writes. The host keeps its manager
// once made, and lists the add-ins afresh at each opening.
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AddInManager.h"
#include "HostWindow.h"

namespace {

// Enough that the median stands when other programs of a shared machine take turns with ours.
constexpr int kRuns = 21;
constexpr int kWaitMs = 20000;

// Notes the first paint of a manager's list since it was last reset.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->parent() &&
        qobject_cast<QTreeView*>(watched->parent())) {
      painted = true;
    }
    return false;
  }
};

bool Within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: host_manager_bench FOLDER FEW MANY\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  QApplication app(argc, argv);
  tarvix::HostWindow window(QDBusConnection::sessionBus());
  window.resize(800, 600);
  window.show();
  QAction* open = window.menuBar()->actions().value(0)->menu()->actions().value(0);
  PaintWatch watch;
  app.installEventFilter(&watch);

  struct Size {
    int keys;
    std::string windows;
    std::vector<double> runs;
  };
  std::vector<Size> sizes;
  for (const char* keys : {argv[2], argv[3]}) {
    Size size{std::atoi(keys), (folder / (std::string("keys-") + keys)).string(), {}};
    std::filesystem::create_directories(size.windows);
    std::ofstream ini(std::filesystem::path(size.windows) / "VB.INI", std::ios::binary);
    ini << "[Add-Ins32]\r\n";
    for (int i = 0; i < size.keys; ++i) {
      ini << "TarvixBench.Key" << i << "=0\r\n";
    }
    sizes.push_back(std::move(size));
  }
  for (int run = 0; run < kRuns; ++run) {
    for (Size& size : sizes) {
      qputenv("WINDIR", size.windows.c_str());
      watch.painted = false;
      QElapsedTimer clock;
      clock.start();
      open->trigger();
      if (!Within(kWaitMs, [&] { return watch.painted; })) {
        std::fputs("host_manager_bench: the manager's list did not paint\n", stderr);
        return 1;
      }
      size.runs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
      auto* manager = window.findChild<tarvix::AddInManager*>();
      if (manager->findChild<QTreeView*>()->model()->rowCount() < size.keys) {
        std::fputs("host_manager_bench: the manager listed fewer add-ins\n", stderr);
        return 1;
      }
      manager->reject();
      QCoreApplication::processEvents();
    }
  }
  for (Size& size : sizes) {
    std::ranges::sort(size.runs);
    std::printf("manager_us_%d %.1f\n", size.keys, size.runs[size.runs.size() / 2]);
  }
  return 0;
}
