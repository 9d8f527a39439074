#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "CodeWindow.h"

namespace tarvix {

class TarvixForm;

/// Where the builder's Copy writes in the development environment's code window that opened it,
/// besides the clipboard: the call the builder was opened on, or where a new statement goes; once
/// a Copy has gone in, what that Copy put there.
class CodeWindowPlace : public QObject {
 public:
  /// `code` is the text at the window's cursor, which stands at `origin`; `call` the span in it
  /// of the call that the builder shows, none for a new statement. Notices go over `form`.
  CodeWindowPlace(CodeOrigin origin, std::string code, std::optional<SourceSpan> call,
                  TarvixForm& form);

  /// Writes `text`, the call or statement that Copy has put on the clipboard, into the window. A
  /// Copy made while the window has not answered the one before waits for that answer. When the
  /// window does not take it, a notice says so in one sentence.
  void Put(std::string text);

 private:
  void Send(std::string text);
  void Answered(CodeEdit edit, CodeEditOutcome outcome);

  CodeOrigin origin_;
  std::string code_;
  std::optional<SourceSpan> call_;
  TarvixForm& form_;
  /// The edit that went in last; none until one has.
  std::optional<CodeEdit> done_;
  bool waiting_ = false;
  /// The text of a Copy made while the window had not answered yet; the latest wins.
  std::optional<std::string> next_;
};

}  // namespace tarvix
