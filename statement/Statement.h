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

#include <optional>
#include <string>
#include <string_view>

#include "Dialect.h"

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
  /// A help file is given, but the dialect's MsgBox takes none, so it was left out.
  bool HelpFileLeftOut = false;
};

/// The text as a VB string expression: quoted runs joined by `+chr( n)` terms, one for each CR,
/// double quote, DEL and control character other than tab and LF.
///
/// Line feeds are dropped, so a text of line feeds alone gives an empty expression.
/// In LibreOffice Basic an expression that opens with a term writes it without the `+`.
std::string BuildMessageExpression(std::string_view text, Dialect dialect = Dialect::Vb4);

/// The whole `MsgBox` statement for the settings, in `dialect`.
StatementResult BuildMsgBoxStatement(const BuilderSettings& settings,
                                     Dialect dialect = Dialect::Vb4);

/// `prefix` followed by the statement's arguments; with `messageCode`, that code stands for the
/// message (a variable that holds it, for instance) instead of the message's own expression.
StatementResult BuildMsgBoxArguments(const BuilderSettings& settings, Dialect dialect,
                                     std::string_view prefix,
                                     std::optional<std::string_view> messageCode = std::nullopt);

}  // namespace tarvix
