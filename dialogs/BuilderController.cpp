#include "BuilderController.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CallReader.h"
#include "CodeWindowPlace.h"
#include "PlatformServices.h"
#include "StatementRequester.h"

namespace tarvix {
namespace {

constexpr char kNoCall[] = "There is no MsgBox call in the statement.";
constexpr char kHoldsEdits[] =
    "The builder holds changes that have not been copied, so it was not filled from the call.";

QString SentenceOf(StatementRequester::Refusal why) {
  const std::string_view sentence = StatementRequester::Sentence(why);
  return QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size()));
}

// The call at the cursor of code from a window, refused ones with the window's own places.
std::optional<CallOutcome> CallAtCursorIn(const std::string& code, const CodeOrigin& origin) {
  const std::vector<CallOutcome> calls = ReadMsgBoxCalls(code);
  const CodeAround around{code, origin.Begin, origin.Cursor};
  const CallOutcome* call = CallAtCursor(around, calls);
  if (call == nullptr) {
    return std::nullopt;
  }
  CallOutcome outcome = *call;
  if (outcome.Refusal) {
    outcome.Refusal->Place = PlaceIn(around, outcome.Refusal->Offset);
  }
  return outcome;
}

}  // namespace

BuilderController::BuilderController(BuilderRole role)
    : role_(role), context_(std::make_unique<QObject>()) {}

BuilderController::~BuilderController() {
  if (form_.Window() != nullptr) {
    PlatformServices::Current().EndProgram();
  }
}

void BuilderController::Show(const BuilderRequest& request) {
  // The requester that waits is answered with what its own request opened, so nothing else may
  // fill the builder until it has its answer.
  if ((request.Requester || request.Statement) && RequesterWaits()) {
    if (request.Requester) {
      request.Requester->Refuse(StatementRequester::Refusal::AnotherWaits);
    }
    notice_ = SentenceOf(StatementRequester::Refusal::AnotherWaits);
    Raise();
    Deliver();
    return;
  }
  // What a code window's environment answers comes after the click that showed the builder, and
  // the user may have closed it since.
  if ((request.Origin || request.Notice) && form_.Window() == nullptr) {
    return;
  }
  if (request.Language) {
    language_ = request.Language;
  }
  if (request.Statement) {
    statement_ = request.Statement;
    origin_ = request.Origin;
  }
  if (request.Notice) {
    notice_ = QString::fromStdString(*request.Notice);
  }
  if (request.Requester) {
    requester_ = request.Requester;
  }
  Raise();
  // A window loaded afresh writes what the requests so far have asked for, too.
  if (TarvixForm* form = form_.Window()) {
    Watch(form);
    if (language_) {
      form->SetDialect(*language_);
    }
  }
  Deliver();
}

bool BuilderController::RequesterWaits() {
  // A requester that has gone away waits for nothing, and must not keep the builder from others.
  if (requester_ && !requester_->Waiting()) {
    requester_.reset();
  }
  return requester_ != nullptr;
}

void BuilderController::Raise() {
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click of a host's menu item.
  const TarvixForm* open = form_.Window();
  if (!open || !open->isActiveWindow() || open->isMinimized()) {
    form_.Show(role_);
  }
}

void BuilderController::Watch(TarvixForm* form) {
  if (watched_ == form) {
    return;
  }
  watched_ = form;
  QObject::connect(form, &TarvixForm::Copied, context_.get(),
                   [this](const CopiedStatement& statement) { Answer(statement); });
  QObject::connect(form, &QObject::destroyed, context_.get(), [this] { RefuseWaiting(); });
}

void BuilderController::Answer(const CopiedStatement& statement) {
  // The first Copy answers; the ones after it only copy.
  if (const std::shared_ptr<StatementRequester> requester = std::exchange(requester_, nullptr)) {
    requester->Answer(statement);
  }
}

void BuilderController::RefuseWaiting() {
  if (const std::shared_ptr<StatementRequester> requester = std::exchange(requester_, nullptr)) {
    requester->Refuse(StatementRequester::Refusal::BuilderClosed);
  }
}

void BuilderController::Deliver() {
  TarvixForm* form = form_.Window();
  if (form != nullptr && !statement_ && !notice_) {
    return;
  }
  // The box takes all input until it closes, and the click that opened it may still have steps
  // to run on the controls (Copy between its notices), so what the request brings waits for the
  // box; so does a builder that the box kept from loading.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    AwaitClose(modal);
    return;
  }
  if (form == nullptr) {
    return;
  }
  std::vector<QString> notices;
  if (notice_) {
    notices.push_back(*std::exchange(notice_, std::nullopt));
  }
  if (statement_) {
    if (std::optional<QString> notice = OpenOnStatement(*form)) {
      notices.push_back(*std::move(notice));
    }
  }
  if (notices.empty()) {
    return;
  }
  // The requester has its answer before the notices wait for the user, one after the other.
  QMetaObject::invokeMethod(
      form,
      [form = QPointer<TarvixForm>(form), notices] {
        for (const QString& notice : notices) {
          if (form != nullptr) {
            form->Notify(notice);
          }
        }
      },
      Qt::QueuedConnection);
}

std::optional<QString> BuilderController::OpenOnStatement(TarvixForm& form) {
  const std::string statement = *std::exchange(statement_, std::nullopt);
  std::optional<CodeOrigin> origin = std::exchange(origin_, std::nullopt);
  const std::optional<CallOutcome> outcome =
      origin ? CallAtCursorIn(statement, *origin) : ReadOneMsgBoxCall(statement);
  if (!outcome || (!outcome->Call && !outcome->Refusal)) {
    if (!origin) {
      return QString::fromUtf8(kNoCall);
    }
    // Code without a call is where a new statement goes, unless the builder shows a call that
    // came from elsewhere.
    if (!form.ShowsCall()) {
      form.CopyInto(
          std::make_unique<CodeWindowPlace>(std::move(*origin), statement, std::nullopt, form));
    }
    return std::nullopt;
  }
  if (outcome->Refusal) {
    return QString::fromStdString(outcome->Refusal->Sentence());
  }
  if (form.HoldsEdits()) {
    return QString::fromUtf8(kHoldsEdits);
  }
  form.ShowCall(*outcome->Call);
  if (origin) {
    form.CopyInto(
        std::make_unique<CodeWindowPlace>(std::move(*origin), statement, outcome->Span, form));
  }
  return std::nullopt;
}

void BuilderController::AwaitClose(QWidget* modal) {
  if (awaited_ == modal) {
    return;
  }
  awaited_ = modal;
  QObject::connect(modal, &QObject::destroyed, context_.get(), [this] {
    // Once the click that opened the box has run to its end; another box may have opened by then.
    QMetaObject::invokeMethod(
        context_.get(), [this] { Show({}); }, Qt::QueuedConnection);
  });
}

}  // namespace tarvix
