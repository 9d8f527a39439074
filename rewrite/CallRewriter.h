#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dialect.h"
#include "SettingsChange.h"
#include "SourceFile.h"

/// A file with its calls rewritten.
struct RewrittenFile {
  /// The whole file, every byte outside the calls rewritten as it was.
  std::string Text;
  /// What standard error says of the calls, one line each: "FILE:LINE:COLUMN: reason".
  std::vector<std::string> Reports;
  std::size_t Replaced = 0;
  /// A call could not be read or written; it stands as it was.
  bool Refused = false;
};

/// One call written again.
struct RewrittenCall {
  /// What stands in the call's place in the file from now on; none when the call stays as it was.
  std::optional<std::string> Text;
  /// Why the call stays as it was, or the warning of what was left out of it, as a sentence
  /// without its place: "the help file and help context are left out, ...".
  std::optional<std::string> Note;
  /// Where the note points.
  FilePlace NoteAt;
  /// The call could not be read or written.
  bool Refused = false;
};

/// Writes the calls of a file again, with the command line's change made in each.
class CallRewriter {
 public:
  /// `language` is the dialect every call is written in; none keeps each call's own.
  CallRewriter(std::optional<tarvix::Dialect> language, SettingsChange change)
      : language_(language), change_(std::move(change)) {}

  /// `file` with each call that can be read and written replaced; `name` names the file in the
  /// reports.
  RewrittenFile Rewrite(const SourceFile& file, std::string_view name) const;

  /// The one call of `file`, written again.
  RewrittenCall RewriteCall(const SourceFile& file, const CallInFile& call) const;

 private:
  tarvix::Dialect DialectOf(const tarvix::ReadCall& call) const;

  std::optional<tarvix::Dialect> language_;
  SettingsChange change_;
};
