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

/// A document the client has open, with what Tarvix read of it at its present version.
class OpenDocument {
 public:
  OpenDocument(std::string uri, std::int64_t version, std::string text);

  const std::string& Uri() const { return uri_; }
  std::int64_t Version() const { return version_; }
  TextDocument& Text() { return text_; }
  const TextDocument& Text() const { return text_; }

  /// Reads the calls again after the text or the client's dialect changed.
  void Read(std::int64_t version, std::optional<Dialect> setting);

  /// The calls as the text holds them; none when the text cannot be read, as `Problem` says.
  const SourceFile* File() const { return file_ ? &*file_ : nullptr; }
  const std::optional<std::string>& Problem() const { return problem_; }
  const DocumentDialect& Dialect() const { return dialect_; }
  const std::vector<CallDiagnostic>& Diagnostics() const { return diagnostics_; }

 private:
  std::string uri_;
  std::int64_t version_;
  TextDocument text_;
  std::optional<SourceFile> file_;
  std::optional<std::string> problem_;
  DocumentDialect dialect_;
  std::vector<CallDiagnostic> diagnostics_;
};

}  // namespace tarvix::lsp
