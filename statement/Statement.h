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

/// Code that stands for a text argument instead of the text's own expression: the name of a
/// variable that holds it, for instance.
struct ArgumentCode {
  std::optional<std::string_view> Message;
  std::optional<std::string_view> Title;
  std::optional<std::string_view> HelpFile;
};

/// `prefix` followed by the statement's arguments, with `code` standing for the texts it names;
/// a text given as code is written even when the settings' text is empty.
StatementResult BuildMsgBoxArguments(const BuilderSettings& settings, Dialect dialect,
                                     std::string_view prefix, const ArgumentCode& code = {});

}  // namespace tarvix
