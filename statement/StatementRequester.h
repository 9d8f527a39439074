#pragma once

#include <string>
#include <string_view>

#include "CallReader.h"
#include "Dialect.h"

namespace tarvix {

/// What one Copy wrote: the text, and what a requester needs to put it where it belongs.
struct CopiedStatement {
  /// The statement, or the call alone when the builder was opened on one, as on the clipboard.
  std::string Text;
  /// The Basic it is written in: the call's own, or that of new statements.
  Dialect Language = Dialect::Vb4;
  /// How it is written; a new statement is always a statement of its own.
  CallForm Form = CallForm::Statement;
};

/// One who asked the builder for a statement and waits for the next Copy. The builder answers it
/// once, with the statement or with why there is none, and forgets it.
class StatementRequester {
 public:
  /// Why a requester gets no statement.
  enum class Refusal {
    /// The builder was closed before anything was copied.
    BuilderClosed,
    /// Another requester still waits; its request stands, and this one was not taken.
    AnotherWaits,
  };

  virtual ~StatementRequester() = default;

  /// The requester can still be answered: it has not gone away.
  virtual bool Waiting() const = 0;
  virtual void Answer(const CopiedStatement& statement) = 0;
  virtual void Refuse(Refusal why) = 0;

  /// Why, in one sentence for the user.
  static std::string_view Sentence(Refusal why);
};

}  // namespace tarvix
