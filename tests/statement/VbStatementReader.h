#pragma once

// Test-only reader of the statements we generate: evaluates the string expressions (quoted
// literals, `chr( n)` terms, `+`, a leading `+`) so that a test can check that a statement gives
// back exactly the texts it was built from.

#include <optional>
#include <string>
#include <string_view>

namespace tarvix::testing {

/// The value of a whole string expression, or nothing when it is not one we could have written.
std::optional<std::string> EvaluateExpression(std::string_view expression);

struct ReadStatement {
  std::string Message;
  std::string Style;
  std::string Title;
  std::string HelpFile;
  std::string HelpContext;
  int ArgumentCount = 0;
};

/// Splits and evaluates `MsgBox message , style , title , helpfile , context`; nothing if
/// malformed.
std::optional<ReadStatement> ReadMsgBoxStatement(std::string_view statement);

}  // namespace tarvix::testing
