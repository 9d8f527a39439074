#include "BuilderController.h"

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <utility>

#include "CallReader.h"
#include "PlatformServices.h"

namespace tarvix {
namespace {

constexpr char kNoCall[] = "There is no MsgBox call in the statement.";
constexpr char kHoldsEdits[] =
    "The builder holds changes that have not been copied, so it was not filled from the call.";

}  // namespace

BuilderController::BuilderController(BuilderRole role)
    : role_(role), context_(std::make_unique<QObject>()) {}

BuilderController::~BuilderController() {
  if (form_.Window() != nullptr) {
    PlatformServices::Current().EndProgram();
  }
}

void BuilderController::Show(const BuilderRequest& request) {
  if (request.Language) {
    language_ = request.Language;
  }
  if (request.Statement) {
    statement_ = request.Statement;
  }
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click of a host's menu item.
  const TarvixForm* open = form_.Window();
  if (!open || !open->isActiveWindow() || open->isMinimized()) {
    form_.Show(role_);
  }
  // A window loaded afresh writes what the requests so far have asked for, too.
  if (language_ && form_.Window() != nullptr) {
    form_.Window()->SetDialect(*language_);
  }
  if (statement_) {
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
  const std::string statement = *std::exchange(statement_, std::nullopt);
  const std::optional<CallOutcome> outcome = ReadOneMsgBoxCall(statement);
  QString notice;
  if (!outcome || (!outcome->Call && !outcome->Refusal)) {
    notice = QString::fromUtf8(kNoCall);
  } else if (outcome->Refusal) {
    notice = QString::fromStdString(outcome->Refusal->Sentence());
  } else if (form->HoldsEdits()) {
    notice = QString::fromUtf8(kHoldsEdits);
  } else {
    form->ShowCall(*outcome->Call);
    return;
  }
  // The requester has its answer before the notice waits for the user.
  QMetaObject::invokeMethod(
      form, [form, notice] { form->Notify(notice); }, Qt::QueuedConnection);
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
