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

namespace tarvix {
namespace {

constexpr char kNoCall[] = "There is no MsgBox call in the statement.";
constexpr char kHoldsEdits[] =
    "The builder holds changes that have not been copied, so it was not filled from the call.";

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

// The requester has its answer before the notice waits for the user.
void Say(TarvixForm& form, const QString& notice) {
  QMetaObject::invokeMethod(
      &form, [form = &form, notice] { form->Notify(notice); }, Qt::QueuedConnection);
}

}  // namespace

BuilderController::BuilderController() : context_(std::make_unique<QObject>()) {}

BuilderController::~BuilderController() {
  if (form_.Window() != nullptr) {
    PlatformServices::Current().EndProgram();
  }
}

void BuilderController::Show(const BuilderRequest& request) {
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
    notice_ = request.Notice;
  }
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click of a host's menu item.
  const TarvixForm* open = form_.Window();
  if (!open || !open->isActiveWindow() || open->isMinimized()) {
    form_.Show();
  }
  // A window loaded afresh writes what the requests so far have asked for, too.
  if (language_ && form_.Window() != nullptr) {
    form_.Window()->SetDialect(*language_);
  }
  if (statement_ || notice_) {
    OpenOnStatement();
  }
}

void BuilderController::OpenOnStatement() {
  // The box takes all input until it closes, and the click that opened it may still have steps
  // to run on the controls (Copy between its notices), so the call waits for the box.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    AwaitClose(modal);
    return;
  }
  TarvixForm* form = form_.Window();
  if (form == nullptr) {
    return;
  }
  if (notice_) {
    Say(*form, QString::fromStdString(*std::exchange(notice_, std::nullopt)));
  }
  if (!statement_) {
    return;
  }
  const std::string statement = *std::exchange(statement_, std::nullopt);
  std::optional<CodeOrigin> origin = std::exchange(origin_, std::nullopt);
  const std::optional<CallOutcome> outcome =
      origin ? CallAtCursorIn(statement, *origin) : ReadOneMsgBoxCall(statement);
  QString notice;
  if (!outcome || (!outcome->Call && !outcome->Refusal)) {
    if (!origin) {
      notice = QString::fromUtf8(kNoCall);
    } else {
      // Code without a call is where a new statement goes, unless the builder shows a call that
      // came from elsewhere.
      if (!form->ShowsCall()) {
        form->CopyInto(
            std::make_unique<CodeWindowPlace>(std::move(*origin), statement, std::nullopt, *form));
      }
      return;
    }
  } else if (outcome->Refusal) {
    notice = QString::fromStdString(outcome->Refusal->Sentence());
  } else if (form->HoldsEdits()) {
    notice = QString::fromUtf8(kHoldsEdits);
  } else {
    form->ShowCall(*outcome->Call);
    if (origin) {
      form->CopyInto(
          std::make_unique<CodeWindowPlace>(std::move(*origin), statement, outcome->Span, *form));
    }
    return;
  }
  Say(*form, notice);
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
