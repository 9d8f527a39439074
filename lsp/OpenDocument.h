#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CallDiagnostics.h"
#include "DocumentDialect.h"
#include "SourceFile.h"
#include "TextDocument.h"

namespace tarvix::lsp {

/// A document the client has open, with what Tarvix read of it at its present version: its calls,
/// its dialect and their diagnostics, kept in step with each edit at about the edit's own cost.
class OpenDocument {
 public:
  OpenDocument(std::string uri, std::int64_t version, std::string text,
               std::optional<tarvix::Dialect> setting);

  const std::string& Uri() const { return uri_; }
  std::int64_t Version() const { return version_; }
  void SetVersion(std::int64_t version) { version_ = version; }
  const TextDocument& Text() const { return text_; }

  /// Puts `text` in place of the bytes from `begin` up to `end`, and reads what it changed.
  void Edit(std::size_t begin, std::size_t end, std::string_view text);
  /// Reads the whole text again, for another dialect setting.
  void ReadAgain(std::optional<tarvix::Dialect> setting);

  /// The calls as the text holds them; none when the text cannot be read, as `Problem` says.
  const SourceFile* File() const { return file_ ? &*file_ : nullptr; }
  const std::optional<std::string>& Problem() const { return problem_; }
  const DocumentDialect& Dialect() const { return dialect_; }
  /// In the order of the calls.
  const std::vector<CallDiagnostic>& Diagnostics() const { return diagnostics_; }

 private:
  void Decide();

  std::string uri_;
  std::int64_t version_;
  TextDocument text_;
  std::optional<tarvix::Dialect> setting_;
  std::optional<SourceFile> file_;
  std::optional<std::string> problem_;
  DialectMarks marks_;
  bool stored_ = false;
  DocumentDialect dialect_;
  std::vector<CallDiagnostic> diagnostics_;
};

}  // namespace tarvix::lsp
