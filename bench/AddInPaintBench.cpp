// `tarvix --automation` as the bus starts it, except that the first show of the builder appends
// the instant its first paint pass ended (nanoseconds since the epoch) to $TARVIX_PAINT_LOG and
// then closes the builder again, so that the process ends once its host lets it go and the next
// connection starts a fresh one. Lets a host's benchmark time its menu entry to the first paint.
#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <chrono>

#include "AutomationServer.h"
#include "BuilderController.h"
#include "TarvixForm.h"

namespace {

class FirstPaintLog : public QObject {
 public:
  explicit FirstPaintLog(const tarvix::BuilderController& builder) : builder_(builder) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After the controls of this pass have painted too.
      QTimer::singleShot(0, this, &FirstPaintLog::Write);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Write() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    QFile log(qEnvironmentVariable("TARVIX_PAINT_LOG"));
    if (log.open(QIODevice::Append)) {
      log.write(
          QByteArray::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
          '\n');
    }
    builder_.Form()->close();
  }

  const tarvix::BuilderController& builder_;
  bool seen_ = false;
};

class LoggedBuilder : public tarvix::BuilderWindow {
 public:
  void Show(const tarvix::BuilderRequest& request) override {
    const bool first = builder_.Form() == nullptr;
    builder_.Show(request);
    if (first) {
      builder_.Form()->installEventFilter(&log_);
    }
  }
  bool IsOpen() const override { return builder_.IsOpen(); }

 private:
  tarvix::BuilderController builder_;
  FirstPaintLog log_{builder_};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LoggedBuilder builder;
  return tarvix::AutomationServer(QDBusConnection::sessionBus(), builder).Run();
}
