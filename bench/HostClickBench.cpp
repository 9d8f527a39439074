// The reference host's menu round trip: connects the add-ins that VB.INI marks "1", chooses the
// "Tarvix" item once so that the builder is open, then chooses it again N times, each time until
// the add-in has answered AfterClick, and prints each round trip in microseconds on one line.
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "HostLoopWait.h"
#include "HostMenuItems.h"
#include "HostMenuLine.h"
#include "HostWindow.h"
#include "HostedAddIn.h"

namespace {

constexpr int kWaitMs = 20000;

using tarvix::bench::Within;

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  QApplication app(argc, argv);
  QTimer ticker;
  ticker.start(100);
  tarvix::HostWindow window(QDBusConnection::sessionBus());
  if (!window.IsServing()) {
    std::fputs("host_click_bench: no session bus\n", stderr);
    return 1;
  }
  tarvix::HostMenuLine* line = nullptr;
  QObject::connect(window.findChild<tarvix::HostMenuItems*>(), &tarvix::HostMenuItems::LineAdded,
                   [&](tarvix::HostMenuLine* added) { line = added; });
  window.ConnectSavedAddIns();
  // The item comes before its handler is connected, and the add-in answers once both are done.
  const auto connected = [&] {
    const auto* addIn = window.findChild<tarvix::HostedAddIn*>();
    return line != nullptr && addIn && addIn->IsConnected();
  };
  if (!Within(kWaitMs, connected)) {
    std::fputs("host_click_bench: the add-in added no item\n", stderr);
    return 1;
  }
  QAction* item = window.menuBar()->actions().value(0)->menu()->actions().constLast();
  int answered = 0;
  QObject::connect(line, &tarvix::HostMenuLine::ClickAnswered, [&] { ++answered; });
  item->trigger();
  if (!Within(kWaitMs, [&] { return answered == 1; })) {
    std::fputs("host_click_bench: no answer\n", stderr);
    return 1;
  }
  QElapsedTimer clock;
  for (int i = 0; i < count; ++i) {
    const int before = answered;
    clock.start();
    item->trigger();
    if (!Within(kWaitMs, [&] { return answered > before; })) {
      return 1;
    }
    std::printf("%s%.1f", i ? " " : "", static_cast<double>(clock.nsecsElapsed()) / 1e3);
  }
  std::printf("\n");
  return 0;
}
