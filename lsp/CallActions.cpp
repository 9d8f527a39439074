/*
 * Turns one call of a file into replacement texts that an editor can offer. CallAt picks the call
 * by binary search over the file's calls, and CallActions takes the index it gives. CallActions
 * gathers the rewrites that the call's diagnostics ask for, then a conversion to the other
 * dialect, then the code that branches on the answer. Rewriting goes through CallRewriter, and the
 * file itself is only read: a change carries offsets and the bytes expected there.
 */
#include "CallActions.h"

#include <algorithm>

#include "CallRewriter.h"
#include "CodePlacement.h"
#include "StatementCode.h"
#include "StyleTables.h"

namespace tarvix::lsp {
namespace {

constexpr std::string_view kQuickFix = "quickfix";
constexpr std::string_view kRewrite = "refactor.rewrite";

// Gives no change when the rewriter has no text for the call, or when its text equals what already
// stands there, so an action that would alter nothing is not offered.
std::optional<CallChange> Rewritten(const SourceFile& file, const CallInFile& call,
                                    std::string title, std::string_view kind,
                                    const CallRewriter& rewriter) {
  const RewrittenCall rewritten = rewriter.RewriteCall(file, call);
  const std::string_view bytes = file.Bytes();
  const std::string_view expected =
      bytes.substr(call.Begin.Offset, call.End.Offset - call.Begin.Offset);
  if (!rewritten.Text || *rewritten.Text == expected) {
    return std::nullopt;
  }
  CallChange change{std::move(title),      std::string(kind), call.Begin.Offset, call.End.Offset,
                    std::string(expected), *rewritten.Text,   std::nullopt,      std::nullopt};
  // The rewriter's note becomes a sentence for the user: "warning: the icon is left out" would be
  // shown as "The icon is left out".
  if (rewritten.Note) {
    std::string note = *rewritten.Note;
    if (note.starts_with("warning: ")) {
      note.erase(0, std::string_view("warning: ").size());
    }
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    change.Note = std::move(note);
  }
  return change;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The code for the call's answer, when the call is a statement of its own on its lines and its
// box has more than one button: If for two buttons, Select Case for three.
std::optional<CallChange> AnswerHandled(const SourceFile& file, const CallInFile& call) {
  const ReadCall& read = *call.Outcome.Call;
  const auto sets = ButtonSetOptions();
  const auto set = std::ranges::find(sets, read.Settings.ButtonsStyle, &StyleOption::ItemNumber);
  // A box with one button has no answer to tell apart, and a style that no row of the table has
  // gives no buttons to write branches for. A call already in function form has its answer used by
  // the code around it.
  if (read.Form != CallForm::Statement || set == sets.end() || set->Buttons.size() < 2) {
    return std::nullopt;
  }
  const std::string_view bytes = file.Bytes();
  const SourceSpan statement = StatementAround(bytes, call.Begin.Offset);
  // What stands before the call in its statement must be blank, since it is used again below as
  // the indentation of the added lines. A label or a one-line If there rules the action out.
  const std::string_view before =
      bytes.substr(statement.Begin, call.Begin.Offset - statement.Begin);
  std::string_view after = bytes.substr(call.End.Offset, statement.End - call.End.Offset);
  // When only blanks follow, the search finds nothing and gives npos; the minimum then removes
  // just what is there.
  after.remove_prefix(std::min(after.find_first_not_of(" \t"), after.size()));
  if (!std::ranges::all_of(before, IsBlank) || !(after.empty() || after.starts_with('\''))) {
    return std::nullopt;
  }
  // The file's call is const, so a copy is switched to function form. The rewriter then writes the
  // call as an expression for the new code to test, with its dialect and settings kept.
  CallInFile function = call;
  function.Outcome.Call->Form = CallForm::Function;
  const RewrittenCall written = CallRewriter(std::nullopt, {}).RewriteCall(file, function);
  if (!written.Text) {
    return std::nullopt;
  }
  const CodeOptions options{read.Language,
                            set->Buttons.size() == 2 ? ResultForm::If : ResultForm::Select};
  const std::vector<std::string> lines =
      AnswerCodeLines(*written.Text, read.Settings.ButtonsStyle, options);
  // The added lines end as the statement's own line does; on a last line without an end, "\n" is
  // used.
  const std::size_t lineEnd = bytes.find_first_of("\r\n", statement.End);
  const std::string_view newline =
      lineEnd != std::string_view::npos && bytes.substr(lineEnd, 2) == "\r\n" ? "\r\n" : "\n";
  // The first line gets no indentation because the change begins at the call, after the blanks
  // already in the document. With four blanks before the call, each later line starts with a
  // newline and those four. A comment after the call is outside the change and ends up behind the
  // last new line.
  std::string text = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    text.append(newline).append(before).append(lines[i]);
  }
  return CallChange{
      "Handle the answer",
      std::string(kRewrite),
      call.Begin.Offset,
      call.End.Offset,
      std::string(bytes.substr(call.Begin.Offset, call.End.Offset - call.Begin.Offset)),
      std::move(text),
      std::nullopt,
      std::nullopt};
}

}  // namespace

std::optional<std::size_t> CallAt(const SourceFile& file, std::size_t begin, std::size_t end) {
  const auto& calls = file.Calls();
  // The calls stand in the order of their offsets: the first that ends at or after `begin`.
  const auto touching = std::ranges::lower_bound(
      calls, begin, {}, [](const CallInFile& call) { return call.End.Offset; });
  // Both ends count as touching: for a call at 10 up to 20, a cursor at 10 or at 20 finds it, and
  // one at 21 does not.
  if (touching != calls.end() && touching->Begin.Offset <= end) {
    return static_cast<std::size_t>(touching - calls.begin());
  }
  const SourceSpan statement = StatementAround(file.Bytes(), begin);
  const auto inStatement = std::ranges::lower_bound(
      calls, statement.Begin, {}, [](const CallInFile& call) { return call.Begin.Offset; });
  if (inStatement != calls.end() && inStatement->Begin.Offset < statement.End) {
    return static_cast<std::size_t>(inStatement - calls.begin());
  }
  return std::nullopt;
}

std::vector<CallChange> CallActions(const SourceFile& file, std::size_t index,
                                    const std::vector<CallDiagnostic>& diagnostics) {
  std::vector<CallChange> changes;
  const CallInFile& call = file.Calls()[index];
  if (!call.Outcome.Call) {
    return changes;
  }
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const CallDiagnostic& diagnostic = diagnostics[i];
    if (diagnostic.Call != index || !diagnostic.Fix) {
      continue;
    }
    const CallFix& fix = *diagnostic.Fix;
    if (auto change =
            Rewritten(file, call, fix.Title, kQuickFix, CallRewriter(fix.Language, fix.Change))) {
      // The index is the place in the whole list given, not among this call's own diagnostics.
      change->Fixes = i;
      changes.push_back(std::move(*change));
    }
  }
  const bool libreOffice = call.Outcome.Call->Language == Dialect::LibreOffice;
  const auto converted = libreOffice ? Rewritten(file, call, "Convert to VBA", kRewrite,
                                                 CallRewriter(Dialect::Vb6, {}))
                                     : Rewritten(file, call, "Convert to LibreOffice Basic",
                                                 kRewrite, CallRewriter(Dialect::LibreOffice, {}));
  // A fix may already be this conversion under the same title, as "Convert to VBA" is for MB_
  // constants in VB. The titles are compared as text, so they must stay the same here and in
  // DiagnoseCall, or the action shows up twice.
  const bool offered = std::ranges::any_of(changes, [&](const CallChange& change) {
    return converted && change.Title == converted->Title;
  });
  if (converted && !offered) {
    changes.push_back(*converted);
  }
  if (auto handled = AnswerHandled(file, call)) {
    changes.push_back(std::move(*handled));
  }
  return changes;
}

}  // namespace tarvix::lsp
