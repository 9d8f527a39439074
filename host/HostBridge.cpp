#include "HostBridge.h"

#include <unistd.h>

#include <QSet>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "BridgeCodeWindow.h"
#include "BridgeLine.h"
#include "HostApplication.h"
#include "HostMenuItems.h"
#include "HostMenuLine.h"
#include "HostedAddIns.h"

namespace tarvix {

namespace {

// What a pipe holds, so that a long burst of input takes few wake-ups.
constexpr int kReadChunk = 64 * 1024;
const QString kOn = QStringLiteral("1");

}  // namespace

HostBridge::HostBridge(const QDBusConnection& connection, const QString& dialect)
    : connection_(connection),
      code_(new BridgeCodeWindow([this](const QStringList& fields) { Send(fields); }, this)),
      application_(new HostApplication(connection, dialect, code_)),
      addIns_(new HostedAddIns(connection, this)) {
  application_->setParent(this);
  HostMenuItems* items = application_->Items();
  connect(items, &HostMenuItems::LineAdded, this, &HostBridge::Show);
  connect(items, &HostMenuItems::LineRemoved, this, [this](const QString& path) {
    Send({QStringLiteral("item-removed"), path});
  });
  connect(application_, &HostApplication::AddInFailed, this, [this](const QString& message) {
    Send({QStringLiteral("failed"), QStringLiteral("Tarvix"), message});
  });
  connect(addIns_, &HostedAddIns::StateChanged, this, [this](const QString& progId, bool on) {
    Send({QStringLiteral("state"), progId, on ? kOn : QStringLiteral("0")});
  });
  connect(addIns_, &HostedAddIns::Failed, this, [this](const QString& progId, const QString& text) {
    Send({QStringLiteral("failed"), progId, text});
  });
  connect(addIns_, &HostedAddIns::AllDisconnected, this, [this] {
    Send({QStringLiteral("bye")});
    emit Finished();
  });
}

HostBridge::~HostBridge() = default;

bool HostBridge::IsServing() const {
  return application_->IsServing();
}

void HostBridge::Start() {
  Send({QStringLiteral("ready")});
  input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  connect(input_, &QSocketNotifier::activated, this, &HostBridge::Readable);
}

void HostBridge::Readable() {
  char chunk[kReadChunk];
  const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  }
  if (count <= 0) {
    // The environment has ended, or closed its end of the pipe to say it ends.
    input_->setEnabled(false);
    addIns_->DisconnectAll();
    return;
  }
  Take(QByteArrayView(chunk, count));
}

void HostBridge::Take(QByteArrayView bytes) {
  // Only the bytes that came are searched, and a line is kept only up to the limit, so that no
  // input makes the bridge slow or large.
  while (!bytes.isEmpty()) {
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
    if (!leavingOut_ && pending_.size() + piece.size() > kLineLimit) {
      leavingOut_ = true;
      pending_.clear();
      std::fprintf(stderr,
                   "tarvix-host: a line on standard input is longer than %lld bytes; it is left "
                   "out.\n",
                   static_cast<long long>(kLineLimit));
    }
    if (!leavingOut_) {
      pending_.append(piece);
    }
    if (end < 0) {
      return;
    }
    bytes = bytes.sliced(end + 1);
    if (leavingOut_) {
      leavingOut_ = false;
      continue;
    }
    const QStringList fields = BridgeLine::Decode(pending_);
    pending_.clear();
    Handle(fields);
  }
}

void HostBridge::Handle(const QStringList& fields) {
  const QString& command = fields.value(0);
  if (command == QLatin1String("connect-saved")) {
    addIns_->ConnectSaved();
  } else if (command == QLatin1String("list")) {
    const QStringList connectedNow = addIns_->Connected();
    const QSet<QString> connected(connectedNow.begin(), connectedNow.end());
    // One write for many lines, not one for each: the environment reads them all before it
    // shows the list.
    for (const AddInDescription& addIn : HostedAddIns::Listed()) {
      Queue({QStringLiteral("addin"), addIn.progId,
             connected.contains(addIn.progId) ? kOn : QStringLiteral("0"), addIn.name,
             addIn.comment});
    }
    Send({QStringLiteral("listed")});
  } else if (command == QLatin1String("switch") && fields.size() == 3) {
    addIns_->Switch(fields[1], fields[2] == kOn);
  } else if (command == QLatin1String("click") && fields.size() == 2) {
    if (HostMenuLine* line = application_->Items()->Line(fields[1])) {
      line->Click();
    }
  } else if (BridgeCodeWindow::IsAnswer(command)) {
    code_->Take(fields);
  }
}

void HostBridge::Show(HostMenuLine* line) {
  const QString path = line->Path();
  if (ReportsAnswers()) {
    connect(line, &HostMenuLine::ClickAnswered, this, [this, path] {
      // The moment the answer came, on the clock that every process of the machine shares, since
      // the environment hears of it only a pipe later.
      const auto came = std::chrono::steady_clock::now().time_since_epoch();
      Send({QStringLiteral("answered"), path,
            QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(came).count())});
    });
  }
  Send({QStringLiteral("item-added"), path, line->Caption()});
}

bool HostBridge::ReportsAnswers() {
  static const bool reports = qEnvironmentVariableIsSet(kReportAnswersVariable);
  return reports;
}

void HostBridge::Queue(const QStringList& fields) {
  const QByteArray line = BridgeLine::Encode(fields);
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
}

void HostBridge::Send(const QStringList& fields) {
  Queue(fields);
  std::fflush(stdout);
}

}  // namespace tarvix
