#include "BridgeCodeWindow.h"

#include <QDBusError>
#include <QPointer>
#include <QTimer>
#include <array>
#include <coroutine>
#include <optional>
#include <string>
#include <utility>

#include "CallError.h"

namespace tarvix {
namespace {

const QString kSelection = QStringLiteral("code-selection");
const QString kReplace = QStringLiteral("code-replace");
const QString kReplaced = QStringLiteral("code-replaced");

CallError Unreadable() {
  return CallError(QDBusError::errorString(QDBusError::Failed).toStdString(),
                   "LibreOffice's answer about its code window could not be read.");
}

std::string Late() {
  return "LibreOffice's code window did not answer within " +
         std::to_string(BridgeCodeWindow::kAnswerTimeoutMs / 1000) + " seconds.";
}

// The selection that a code-selection answer gives.
CodeSelection SelectionIn(const QStringList& answer) {
  if (answer.size() == 3 && answer[2] == QLatin1String("none")) {
    throw CallError(QDBusError::errorString(QDBusError::UnknownObject).toStdString(),
                    "LibreOffice's Basic IDE shows no module window.");
  }
  constexpr int kNumbers = 6;
  if (answer.value(0) != kSelection || answer.size() != 2 + kNumbers + 1) {
    throw Unreadable();
  }
  std::array<int, kNumbers> numbers{};
  for (int i = 0; i < kNumbers; ++i) {
    bool isNumber = false;
    numbers[i] = answer[2 + i].toInt(&isNumber);
    if (!isNumber) {
      throw Unreadable();
    }
  }
  return {{numbers[0], numbers[1]},
          {numbers[2], numbers[3]},
          {numbers[4], numbers[5]},
          answer[2 + kNumbers]};
}

// The code-replace line of `replacement`, less its number.
QStringList ReplaceRequest(const CodeReplacement& replacement) {
  return {kReplace,
          QString::number(replacement.Start.Line),
          QString::number(replacement.Start.Column),
          QString::number(replacement.End.Line),
          QString::number(replacement.End.Column),
          replacement.Expected,
          replacement.Text};
}

// Whether a code-replaced answer says that the replacement was made.
bool ReplacedIn(const QStringList& answer) {
  if (answer.value(0) != kReplaced || answer.size() != 3 ||
      (answer[2] != QLatin1String("1") && answer[2] != QLatin1String("0"))) {
    throw Unreadable();
  }
  return answer[2] == QLatin1String("1");
}

}  // namespace

/// The wait for the answer to one request, until its line comes or the time is up. Abandoned with
/// its coroutine, it stops waiting.
class BridgeCodeWindow::Answer {
 public:
  Answer(BridgeCodeWindow& window, qint64 number) : window_(&window), number_(number) {}
  /// The compiler may move the awaited value into the coroutine, always before it waits.
  Answer(Answer&& other) noexcept : window_(other.window_), number_(other.number_) {}
  Answer& operator=(Answer&&) = delete;
  ~Answer() {
    if (waiting_ && window_) {
      window_->waiting_.erase(number_);
    }
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    waiting_ = waiting;
    window_->waiting_.emplace(number_, this);
    // Precise: a coarse timer may fire up to a twentieth early, and the limit is a promise.
    QTimer::singleShot(
        kAnswerTimeoutMs, Qt::PreciseTimer, window_.data(),
        [window = window_.data(), number = number_] { window->Resume(number, std::nullopt); });
  }
  QStringList await_resume() {
    if (!fields_) {
      throw CallError(QDBusError::errorString(QDBusError::NoReply).toStdString(), Late());
    }
    return std::move(*fields_);
  }

  /// Resumes the coroutine with the answer's fields, or failing as too late without them. Called
  /// once, after the window has forgotten this wait.
  void End(std::optional<QStringList> fields) {
    fields_ = std::move(fields);
    std::exchange(waiting_, {}).resume();
  }

 private:
  QPointer<BridgeCodeWindow> window_;
  qint64 number_;
  std::coroutine_handle<> waiting_;
  std::optional<QStringList> fields_;
};

BridgeCodeWindow::BridgeCodeWindow(std::function<void(const QStringList&)> send, QObject* parent)
    : QObject(parent), send_(std::move(send)) {}

BridgeCodeWindow::~BridgeCodeWindow() = default;

bool BridgeCodeWindow::IsAnswer(const QString& command) {
  return command == kSelection || command == kReplaced;
}

void BridgeCodeWindow::Take(const QStringList& fields) {
  bool isNumber = false;
  const qint64 number = fields.value(1).toLongLong(&isNumber);
  if (isNumber) {
    Resume(number, fields);
  }
}

void BridgeCodeWindow::Resume(qint64 number, std::optional<QStringList> fields) {
  const auto waiting = waiting_.find(number);
  if (waiting == waiting_.end()) {
    return;
  }
  Answer* answer = waiting->second;
  waiting_.erase(waiting);
  answer->End(std::move(fields));
}

Async<QStringList> BridgeCodeWindow::Asking(QStringList request) {
  const qint64 number = ++lastNumber_;
  request.insert(1, QString::number(number));
  send_(request);
  co_return co_await Answer(*this, number);
}

Async<CodeSelection> BridgeCodeWindow::Selection() {
  co_return SelectionIn(co_await Asking(QStringList(kSelection)));
}

Async<bool> BridgeCodeWindow::Replace(CodeReplacement replacement) {
  co_return ReplacedIn(co_await Asking(ReplaceRequest(replacement)));
}

}  // namespace tarvix
