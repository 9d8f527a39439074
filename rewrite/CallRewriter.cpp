/*
 * Replaces the MsgBox calls of a source file and copies the bytes around them as they are. Rewrite
 * walks the calls in order, RewriteCall applies the change to a copy and produces new text, a note
 * or both, and DialectOf picks the dialect to write. A refused call keeps its old text and marks
 * the whole file as refused, yet the calls after it are still handled.
 */
#include "CallRewriter.h"

#include <algorithm>

#include "CallWriter.h"
#include "StyleTables.h"

namespace {

bool NeedsVb6(const tarvix::BuilderSettings& settings) {
  const auto vb4 = tarvix::DefaultButtonOptions(tarvix::Dialect::Vb4);
  return settings.FlagsStyle != 0 || std::ranges::none_of(vb4, [&](const tarvix::StyleOption& row) {
           return row.ItemNumber == settings.DefaultButtonStyle;
         });
}

}  // namespace

// VB4's calls are VB6's too, so a call given a value that only VB6 has becomes a VB6 call, as
// the reader would take it once written; a LibreOffice call refuses such a value.
tarvix::Dialect CallRewriter::DialectOf(const tarvix::ReadCall& call) const {
  // A language set on the rewriter wins outright, before any step up from VB4.
  if (language_) {
    return *language_;
  }
  if (call.Language == tarvix::Dialect::Vb4 && NeedsVb6(call.Settings)) {
    return tarvix::Dialect::Vb6;
  }
  return call.Language;
}

RewrittenCall CallRewriter::RewriteCall(const SourceFile& file, const CallInFile& call) const {
  RewrittenCall rewritten;
  const tarvix::CallOutcome& outcome = call.Outcome;
  if (outcome.Refusal) {
    rewritten.Note = "the " + outcome.Refusal->Argument + " " + outcome.Refusal->Reason + ".";
    rewritten.NoteAt = call.Refused;
    rewritten.Refused = true;
    return rewritten;
  }
  if (!outcome.Call) {
    return rewritten;
  }
  tarvix::ReadCall changed = *outcome.Call;
  change_.ApplyTo(changed);
  // The dialect is taken from the changed call, since the change itself may bring in a value that
  // VB4 lacks.
  const tarvix::WrittenCall written = tarvix::WriteMsgBoxCall(changed, DialectOf(changed));
  rewritten.NoteAt = call.Begin;
  if (!written.Text) {
    rewritten.Note = "the call " + written.Refusal.value_or("cannot be written") + ".";
    rewritten.Refused = true;
    return rewritten;
  }
  if (written.HelpLeftOut) {
    rewritten.Note =
        "warning: the help file and help context are left out, since LibreOffice Basic's MsgBox "
        "takes neither.";
  }
  rewritten.Text = file.InFile(*written.Text);
  return rewritten;
}

RewrittenFile CallRewriter::Rewrite(const SourceFile& file, std::string_view name) const {
  RewrittenFile rewritten;
  const std::string_view bytes = file.Bytes();
  rewritten.Text.reserve(bytes.size() + bytes.size() / 8);
  std::size_t copied = 0;
  for (const CallInFile& call : file.Calls()) {
    // A refusal goes on to be reported even inside replaced text. Other calls that begin there are
    // skipped: once bytes 10 to 50 are replaced, copied is 50 and a nested call at 30 is passed
    // over, which keeps the subtraction below from wrapping.
    if (!call.Outcome.Refusal && (!call.Outcome.Call || call.Begin.Offset < copied)) {
      continue;
    }
    RewrittenCall one = RewriteCall(file, call);
    if (one.Note) {
      rewritten.Reports.push_back(PlaceReport(name, one.NoteAt, *one.Note));
    }
    rewritten.Refused = rewritten.Refused || one.Refused;
    if (!one.Text) {
      continue;
    }
    rewritten.Text.append(bytes.substr(copied, call.Begin.Offset - copied));
    rewritten.Text += *one.Text;
    // Moves only on a replacement, so the bytes of a refused call go out with the next append.
    copied = call.End.Offset;
    ++rewritten.Replaced;
  }
  rewritten.Text.append(bytes.substr(copied));
  return rewritten;
}
