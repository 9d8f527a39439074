// The click on a call in a host's code pane until the builder shows the call's settings, against
// the click until the builder's first paint in code without a call. The host is the tests' own,
// serving its pane on a connection and a thread of its own, as a host's process would answer
// while the add-in's thread is busy; the add-in serves its class on another connection, as
// `tarvix --automation` does, and the clicks and the pane's answers go through the session bus.
// Each round loads the builder afresh, the kinds taking turns; prints the medians, their ratio
// and whether it is within the target.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BuilderController.h"
#include "HostLoopWait.h"
#include "TVXClassFactory.h"
#include "TarvixForm.h"
#include "TestHost.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr double kTarget = 1.5;
constexpr char kService[] = "TarvixTool.TVXClass";
constexpr char kCallLine[] =
    R"(    If MsgBox("Save?", vbYesNo + vbQuestion, "Editor") = vbYes Then)";
constexpr char kNoCallLine[] = "    x = 1";

using tarvix::bench::Within;

QDBusMessage Call(const QDBusConnection& connection, const QString& path, const char* interface,
                  const char* member, const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kService), path, QLatin1String(interface), QLatin1String(member));
  call.setArguments(arguments);
  QDBusPendingCallWatcher watcher(connection.asyncCall(call));
  Within(kWaitMs, [&] { return watcher.isFinished(); });
  return watcher.reply();
}

// The end of the first paint pass of the builder that shows what a round waits for: any paint,
// or one that began with the call's settings in the controls. A pass ends once the controls
// painted in it have painted too.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(const tarvix::BuilderController& builder) : builder_(builder) {}

  void Arm(bool call, const QElapsedTimer& clock) {
    call_ = call;
    clock_ = &clock;
    passBegun_ = false;
    doneNs_ = -1;
  }
  bool Done() const { return doneNs_ >= 0; }
  qint64 DoneNs() const { return doneNs_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const tarvix::TarvixForm* form = builder_.Form();
    if (event->type() == QEvent::Paint && clock_ != nullptr && !Done() && !passBegun_ &&
        form != nullptr && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == form) {
      passBegun_ = true;
      const bool shows = !call_ || form->ShowsCall();
      QTimer::singleShot(0, this, [this, shows] {
        passBegun_ = false;
        if (shows) {
          doneNs_ = clock_->nsecsElapsed();
        }
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const tarvix::BuilderController& builder_;
  const QElapsedTimer* clock_ = nullptr;
  bool call_ = false;
  bool passBegun_ = false;
  qint64 doneNs_ = -1;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  QApplication app(argc, argv);
  QTimer ticker;
  ticker.start(100);
  QDBusConnection addIn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "addin");
  QDBusConnection hostConnection =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host");
  if (!addIn.isConnected() || !hostConnection.isConnected()) {
    std::fputs("code_pane_bench: no session bus\n", stderr);
    return EXIT_FAILURE;
  }
  tarvix::BuilderController builder;
  tarvix::TVXClassFactory factory(addIn, builder);
  if (!factory.Register() || !addIn.registerService(QLatin1String(kService))) {
    std::fputs("code_pane_bench: the add-in could not serve its class\n", stderr);
    return EXIT_FAILURE;
  }
  tarvix::TestHost host(hostConnection);
  host.dialect = QStringLiteral("vb4");
  host.pane.activeCodePane = tarvix::FakeCodePane::Answer::Gives;
  const QString instance = Call(hostConnection, QLatin1String(tarvix::TVXClassFactory::kPath),
                                "TarvixTool.ClassFactory", "CreateInstance")
                               .arguments()
                               .value(0)
                               .value<QDBusObjectPath>()
                               .path();
  const QDBusMessage connected = Call(hostConnection, instance, "TarvixTool._TVXClass",
                                      "ConnectAddIn", {QVariant::fromValue(host.Application())});
  if (connected.type() != QDBusMessage::ReplyMessage || host.Connections().isEmpty()) {
    std::fputs("code_pane_bench: the add-in did not connect\n", stderr);
    return EXIT_FAILURE;
  }
  const tarvix::TestHost::EventConnection events = host.Connections().last();

  // From here on the host serves on its own thread, and its pane is that thread's.
  QThread hostThread;
  hostThread.start();
  host.moveToThread(&hostThread);
  const auto inHost = [&](const std::function<void()>& step) {
    QMetaObject::invokeMethod(&host, step, Qt::BlockingQueuedConnection);
  };
  const auto paneCalls = [&] {
    std::size_t calls = 0;
    inHost([&] { calls = host.pane.calls.size(); });
    return calls;
  };

  PaintWatch watch(builder);
  app.installEventFilter(&watch);
  QElapsedTimer clock;
  // One round: a click on the line, until the builder shows what it is to show, and then until
  // the pane has answered, so that no answer is left for the next round; the builder then goes.
  const auto round = [&](bool call) -> double {
    inHost([&] { host.pane.Holds(call ? kCallLine : kNoCallLine, {3, 1}, {3, 12}); });
    const std::size_t asked = paneCalls();
    watch.Arm(call, clock);
    clock.start();
    QDBusMessage click = QDBusMessage::createMethodCall(events.sender, events.handler,
                                                        QStringLiteral("TarvixTool.TVXEvents"),
                                                        QStringLiteral("AfterClick"));
    QDBusPendingCallWatcher answer(hostConnection.asyncCall(click));
    if (!Within(kWaitMs, [&] { return watch.Done() && answer.isFinished(); }) ||
        !Within(kWaitMs, [&] { return paneCalls() == asked + 2; })) {
      std::fputs("code_pane_bench: the builder did not show\n", stderr);
      std::_Exit(EXIT_FAILURE);
    }
    builder.Form()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<double>(watch.DoneNs()) / 1e6;
  };

  // Warm-up: the first builder loads the fonts and pictures that every later one finds.
  round(false);
  round(true);
  std::vector<double> withCall;
  std::vector<double> without;
  for (int i = 0; i < rounds; ++i) {
    without.push_back(round(false));
    withCall.push_back(round(true));
  }
  const double measured = Median(withCall);
  const double baseline = Median(without);
  const double ratio = measured / baseline;
  std::printf(
      "click on a call to its settings shown %.2f ms, to the first paint without a call %.2f ms "
      "(medians of %d): ratio %.2f (target <= %.1f) %s\n",
      measured, baseline, rounds, ratio, kTarget, ratio <= kTarget ? "PASS" : "FAIL");
  inHost([&] { host.moveToThread(app.thread()); });
  hostThread.quit();
  hostThread.wait();
  return ratio <= kTarget ? EXIT_SUCCESS : EXIT_FAILURE;
}
