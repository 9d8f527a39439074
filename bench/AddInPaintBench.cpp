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
#include "BuilderShowRequest.h"
#include "Forms.h"
#include "TarvixForm.h"

namespace {

class FirstPaintLog : public QObject {
 public:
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
    tarvix::Forms::Builder()->close();
  }

  bool seen_ = false;
};

class LoggedShowRequest : public tarvix::BuilderShowRequest {
 public:
  void Show(const Settings& settings) override {
    const bool first = tarvix::Forms::Builder() == nullptr;
    BuilderShowRequest::Show(settings);
    if (first) {
      tarvix::Forms::Builder()->installEventFilter(&log_);
    }
  }

 private:
  FirstPaintLog log_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LoggedShowRequest showBuilder;
  return tarvix::AutomationServer(QDBusConnection::sessionBus(), showBuilder).Run();
}
