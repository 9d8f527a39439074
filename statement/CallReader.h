#pragma once

// Reads `MsgBox` calls that already stand in Basic source back into the builder's settings.
//
//   source text ──► ReadMsgBoxCalls ──► CallOutcome for each call, in order
//                                         ├─ ReadCall: settings, dialect, form, span, sources
//                                         └─ ReadRefusal: what cannot be read, where and why
//
// What the settings cannot hold is never guessed: a text argument that is code (a variable, a
// function's result) is kept as its source text, and a style whose value no control offers is
// refused. WriteMsgBoxCall (CallWriter.h) writes a read call back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BuilderSettings.h"
#include "Dialect.h"

namespace tarvix {

/// How the call is written.
enum class CallForm {
  /// `MsgBox args`, a statement of its own.
  Statement,
  /// `MsgBox(args)`: inside an expression, after `Call`, or as a statement in parentheses.
  Function,
};

/// A part of the source, as byte offsets: `Begin` is the first byte, `End` one past the last.
struct SourceSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;

  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

/// A place in the source as an editor shows it: the line from 1, and the column from 1, counted
/// in characters (UTF-8), not bytes.
struct SourcePlace {
  std::size_t Line = 1;
  std::size_t Column = 1;

  friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

/// The place of the byte at `offset`; a line ends at LF, CR LF or a lone CR.
SourcePlace PlaceOf(std::string_view source, std::size_t offset);

/// Where a text argument's value comes from.
struct ArgumentSource {
  /// The argument's source text, exactly as it stands, when it is code rather than constant
  /// text; written back in place of the value.
  std::optional<std::string> Code;
  /// The settings hold the argument's value: it is constant text, or a variable that the lines
  /// just before the call build up from constant text, as Tarvix's own code does. When false,
  /// the settings' text is empty and only `Code` stands for the argument.
  bool ValueKnown = true;

  /// Code whose value the settings cannot hold, which therefore is kept as it stands.
  bool Kept() const { return Code.has_value() && !ValueKnown; }

  friend bool operator==(const ArgumentSource&, const ArgumentSource&) = default;
};

/// The sources of the three text arguments. The help context is always taken as written, into
/// the settings' `HelpContextText`.
struct ArgumentSources {
  ArgumentSource Message;
  ArgumentSource Title;
  ArgumentSource HelpFile;

  friend bool operator==(const ArgumentSources&, const ArgumentSources&) = default;
};

/// A call that was read.
struct ReadCall {
  /// The box the call shows. Line breaks in the texts are CR LF, as the builder holds them,
  /// whichever of CR, LF or CR LF the source wrote.
  BuilderSettings Settings;
  /// The Basic the call is written in: libreoffice when it names an `MB_` constant, else vb6
  /// when it names a constant or a value that only VB6 has, else vb4.
  Dialect Language = Dialect::Vb4;
  CallForm Form = CallForm::Statement;
  /// Written as `VBA.MsgBox`; the span then begins at `VBA`.
  bool Qualified = false;
  /// The call alone: from `MsgBox` (or `VBA`) to its last argument, or to the closing
  /// parenthesis of the function form; never a comment, a `:` or the code around it.
  SourceSpan Span;
  ArgumentSources Sources;
};

/// Why a call cannot be read, and where.
struct ReadRefusal {
  /// The argument refused, as a person names it: "message", "style", "title", "help file",
  /// "help context", or "call" when the call as a whole is.
  std::string Argument;
  /// Where the refused part begins, as a byte offset and as a place.
  std::size_t Offset = 0;
  SourcePlace Place;
  /// Why, as the end of a sentence about the argument: "is not a constant sum of style values",
  /// "adds up to 80, which is no icon", ...
  std::string Reason;

  /// One sentence naming the argument, the line and the column, and the reason:
  /// "The style at line 3, column 14 adds up to 80, which is no icon."
  std::string Sentence() const;
};

/// One call in the source: read, or refused.
struct CallOutcome {
  /// The call's span, as far as it could be told; for a refusal at least the word `MsgBox`. Its
  /// places are left to the reader's user (PlaceOf, SourcePlaces), who may count them otherwise:
  /// counting them for every call cost a tenth of the time of reading one.
  SourceSpan Span;
  std::optional<ReadCall> Call;
  std::optional<ReadRefusal> Refusal;
};

/// Every `MsgBox` call in `source`, in order; none when it holds none. Calls in comments and
/// string literals are not calls. `source` is UTF-8 with any line ends.
std::vector<CallOutcome> ReadMsgBoxCalls(std::string_view source);

/// The one call that `source` holds. A text with two calls is refused; a text with none gives
/// nothing.
std::optional<CallOutcome> ReadOneMsgBoxCall(std::string_view source);

}  // namespace tarvix
