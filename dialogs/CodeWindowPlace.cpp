#include "CodeWindowPlace.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <utility>

#include "TarvixForm.h"

namespace tarvix {
namespace {

constexpr char kRefused[] =
    "The code changed where the statement was to go, so it was not put there; it is on the "
    "clipboard.";
constexpr char kFailed[] =
    "The development environment did not confirm that the statement went into its code; it is on "
    "the clipboard.";

}  // namespace

CodeWindowPlace::CodeWindowPlace(CodeOrigin origin, std::string code,
                                 std::optional<SourceSpan> call, TarvixForm& form)
    : origin_(std::move(origin)), code_(std::move(code)), call_(call), form_(form) {}

void CodeWindowPlace::Put(std::string text) {
  if (waiting_) {
    next_ = std::move(text);
    return;
  }
  Send(std::move(text));
}

void CodeWindowPlace::Send(std::string text) {
  const CodeAround code{code_, origin_.Begin, origin_.Cursor};
  CodeEdit edit =
      call_ ? CallReplacement(code, *call_, std::move(text)) : StatementInsertion(code, text);
  if (done_) {
    // The first edit's text, with its line end and indentation, now replaces what went in.
    edit = ReplacingEdit(*done_, std::move(edit.Text));
  }
  waiting_ = true;
  origin_.Window->Edit(edit,
                       [place = QPointer<CodeWindowPlace>(this), edit](CodeEditOutcome outcome) {
                         if (place) {
                           place->Answered(edit, outcome);
                         }
                       });
}

void CodeWindowPlace::Answered(CodeEdit edit, CodeEditOutcome outcome) {
  waiting_ = false;
  if (outcome == CodeEditOutcome::Made) {
    done_ = std::move(edit);
  } else {
    // The answer may come inside the Copy's own click, or while the window's environment resumes
    // us; the notice waits for neither.
    const QString notice =
        QString::fromUtf8(outcome == CodeEditOutcome::Refused ? kRefused : kFailed);
    QMetaObject::invokeMethod(
        &form_, [form = &form_, notice] { form->Notify(notice); }, Qt::QueuedConnection);
  }
  if (next_) {
    Send(*std::exchange(next_, std::nullopt));
  }
}

}  // namespace tarvix
