/*
 * Holds what was read of one open document and brings it up to date after each change. A full
 * reading derives the calls, the dialect and the diagnostics from the text. An edit changes the
 * text first, then patches in the calls read again, and falls back to the full reading when there
 * is nothing to patch. Either way the mark counts must be settled before the dialect, and the
 * dialect before the diagnostics.
 */
#include "OpenDocument.h"

#include <algorithm>
#include <utility>

#include "StoredModule.h"

namespace tarvix::lsp {
namespace {

// The last part of the URI's path, to name the document in sentences.
std::string NameOf(const std::string& uri) {
  const std::size_t slash = uri.find_last_of('/');
  return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

}  // namespace

OpenDocument::OpenDocument(std::string uri, std::int64_t version, std::string text,
                           std::optional<tarvix::Dialect> setting)
    : uri_(std::move(uri)), version_(version), text_(std::move(text)) {
  ReadAgain(setting);
}

void OpenDocument::ReadAgain(std::optional<tarvix::Dialect> setting) {
  setting_ = setting;
  SourceFile::Failure failure;
  file_ = SourceFile::Read(text_.Text(), NameOf(uri_), true, failure);
  problem_ = file_ ? std::nullopt : std::optional(failure.Sentence);
  const StoredModule::Opening opening = StoredModule::Open(text_.Text());
  stored_ = opening.Outcome == StoredModuleOutcome::Decoded;
  // A stored module's marks are counted in its decoded source, not in the text that carries it.
  marks_ = CountMarks(stored_ ? std::string_view(opening.Module.Source()) : text_.Text());
  Decide();
  diagnostics_ = file_ ? DiagnoseCalls(*file_, dialect_) : std::vector<CallDiagnostic>{};
}

void OpenDocument::Decide() {
  dialect_ = DecideDialect(text_.Text(), marks_, stored_, setting_);
}

void OpenDocument::Edit(std::size_t begin, std::size_t end, std::string_view text) {
  text_.Replace(begin, end, text);
  if (!file_) {
    ReadAgain(setting_);
    return;
  }
  SourceFile::Failure failure;
  const std::optional<SourceFile::CallsEdit> edit =
      file_->Edit(begin, end, text, NameOf(uri_), failure);
  if (!edit || edit->Whole) {
    ReadAgain(setting_);
    return;
  }
  marks_ -= CountMarks(edit->Before);
  marks_ += CountMarks(edit->After);
  const DocumentDialect was = dialect_;
  Decide();
  // Diagnostics depend on the dialect, so a change of it makes those of untouched calls stale too.
  if (dialect_ != was) {
    diagnostics_ = DiagnoseCalls(*file_, dialect_);
    return;
  }
  // The diagnostics of the calls read again take the place of the old ones', and those after
  // them follow their calls' new indexes.
  const auto first = std::ranges::lower_bound(diagnostics_, edit->First, {}, &CallDiagnostic::Call);
  const auto last = std::ranges::lower_bound(first, diagnostics_.end(), edit->First + edit->Removed,
                                             {}, &CallDiagnostic::Call);
  // With First 2, Removed 1 and Added 3, a diagnostic of call 5 moves to call 7, and calls 2 to 4
  // are diagnosed below.
  for (auto after = last; after != diagnostics_.end(); ++after) {
    after->Call = after->Call + edit->Added - edit->Removed;
  }
  std::vector<CallDiagnostic> found;
  for (std::size_t i = edit->First; i < edit->First + edit->Added; ++i) {
    DiagnoseCall(*file_, i, dialect_, found);
  }
  // Inserting at the gap keeps the order by call that the binary searches above rely on.
  const auto place = diagnostics_.erase(first, last);
  diagnostics_.insert(place, std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
}

}  // namespace tarvix::lsp
