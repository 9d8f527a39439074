#pragma once

// The statement core turns the builder's choices into one line of Visual Basic.
//
//   BuilderSettings ──► ComputeStyleValue ──► numeric style   (the "Test" box)
//          │
//          └──────────► BuildMsgBoxStatement ──► StatementResult   ("Copy")
//                          ├─ BuildMessageExpression (message, title, help file)
//                          └─ StyleTables (constant names of the style values)
//
// Nothing here knows about Qt; the dialogs, the command-line tool and the tests share it.

#include <string>
#include <string_view>

namespace tarvix {

struct BuilderSettings;

enum class StatementOutcome {
  /// The message is empty, so nothing was built.
  EmptyMessage,
  Built,
};

struct StatementResult {
  StatementOutcome Outcome = StatementOutcome::EmptyMessage;
  /// The statement without a line end; empty for `EmptyMessage`.
  std::string StatementText;
  /// A help file is given but the help context is empty.
  bool HelpContextMissing = false;
};

/// The text as a VB string expression: quoted runs joined by `+chr( n)` terms, one for each CR,
/// double quote, DEL and control character other than tab and LF.
///
/// Line feeds are dropped, so a text of line feeds alone gives an empty expression.
std::string BuildMessageExpression(std::string_view text);

/// The whole `MsgBox` statement for the settings.
StatementResult BuildMsgBoxStatement(const BuilderSettings& settings);

}  // namespace tarvix
