#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Dialect.h"
#include "SettingsChange.h"

/// What `tarvix-statement --rewrite` was asked, once the options have passed their checks.
struct RewriteRequest {
  /// The file, or "-" for standard input.
  std::string File;
  bool All = false;
  bool InPlace = false;
  bool Json = false;
  /// The dialect every call is written in; none keeps each call's own.
  std::optional<tarvix::Dialect> Language;
  SettingsChange Change;
};

/// What the command leaves for the caller to print, and its exit status.
struct RewriteOutcome {
  int Status = 0;
  /// For standard output: the rewritten text, or the JSON.
  std::string Out;
  /// Lines for standard error as they stand: "FILE:LINE:COLUMN: reason".
  std::vector<std::string> Reports;
  /// The one sentence that says why the command failed, or that the text holds no call.
  std::optional<std::string> Failure;
};

/// Reads the file, rewrites its calls or prints them as JSON, and writes the file back when asked.
RewriteOutcome RunRewrite(const RewriteRequest& request);
