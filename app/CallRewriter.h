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

/// Writes the calls of a file again, with the command line's change made in each.
class CallRewriter {
 public:
  /// `language` is the dialect every call is written in; none keeps each call's own.
  CallRewriter(std::optional<tarvix::Dialect> language, SettingsChange change)
      : language_(language), change_(std::move(change)) {}

  /// `file` with each call that can be read and written replaced; `name` names the file in the
  /// reports.
  RewrittenFile Rewrite(const SourceFile& file, std::string_view name) const;

 private:
  tarvix::Dialect DialectOf(const tarvix::ReadCall& call) const;

  std::optional<tarvix::Dialect> language_;
  SettingsChange change_;
};
