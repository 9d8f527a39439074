#pragma once

// Code around the `MsgBox` call: the bare statement, or the function form inside code that
// handles the answer, cut into lines no longer than asked.
//
//   BuilderSettings ──► BuildMsgBoxCode ──► CodeResult (lines)
//                         ├─ BuildMsgBoxArguments (Statement.h)
//                         ├─ AnswerOptions (StyleTables.h): the Case and If constants
//                         └─ ContinueLine (LineContinuation.h), or variables (`Msg`, then
//                            `Title` and `HelpFile`, or names of the caller's) built up first when
//                            one statement would need more continuations than VB reads; both lay
//                            their code out with PackCode

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dialect.h"
#include "Statement.h"

namespace tarvix {

struct BuilderSettings;

/// What is written around the call.
enum class ResultForm {
  /// The bare statement, as "Copy" makes it.
  Statement,
  /// `If MsgBox(...) = <first button's answer> Then` with an empty body.
  If,
  /// `Select Case MsgBox(...)` with a `Case` for each button of the set.
  Select,
  /// `Answer = MsgBox(...)` after a declaration of `Answer`.
  Assign,
};

/// The form of a command-line name ("if", "select", "assign"), or nothing.
std::optional<ResultForm> ResultFormNamed(std::string_view name);
/// The command-line names of the forms that handle the answer, in the order above.
std::vector<std::string_view> ResultFormNames();

struct CodeOptions {
  Dialect Language = Dialect::Vb4;
  ResultForm Form = ResultForm::Statement;
  /// The longest a line may be, in characters; 0 for no limit.
  std::size_t MaxLine = 0;
};

struct CodeResult {
  StatementOutcome Outcome = StatementOutcome::EmptyMessage;
  /// The code's lines, without line ends; none for `EmptyMessage`.
  std::vector<std::string> Lines;
  bool HelpContextMissing = false;
  bool HelpFileLeftOut = false;
};

/// The length of the longest line VB reads.
inline constexpr std::size_t VbMostLineLength = 1023;

/// The lines of the options' form (their line limit aside) around `call`: the bare statement for
/// `Statement`, else the function form (`MsgBox(...)`) in code that handles the answers of
/// `buttonSet`'s buttons, named in the options' dialect.
std::vector<std::string> AnswerCodeLines(std::string call, std::int32_t buttonSet,
                                         const CodeOptions& options);

/// The code for the settings in the options' dialect and form. A message too long for one
/// statement is built up in the variable `variable`, and the title's and the help file's then
/// add `Title` and `HelpFile` to that name, so that two such messages can stand in one procedure;
/// with no name they are `Msg`, `Title` and `HelpFile`.
CodeResult BuildMsgBoxCode(const BuilderSettings& settings, const CodeOptions& options,
                           std::string_view variable = {});

}  // namespace tarvix
