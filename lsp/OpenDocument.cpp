#include "OpenDocument.h"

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

OpenDocument::OpenDocument(std::string uri, std::int64_t version, std::string text)
    : uri_(std::move(uri)), version_(version), text_(std::move(text)) {}

void OpenDocument::Read(std::int64_t version, std::optional<tarvix::Dialect> setting) {
  version_ = version;
  SourceFile::Failure failure;
  file_ = SourceFile::Read(text_.Text(), NameOf(uri_), true, failure);
  diagnostics_.clear();
  if (!file_) {
    problem_ = failure.Sentence;
    dialect_ = DetectDialect("", false, setting);
    return;
  }
  problem_.reset();
  const StoredModule::Opening opening = StoredModule::Open(text_.Text());
  const bool stored = opening.Outcome == StoredModuleOutcome::Decoded;
  dialect_ = DetectDialect(stored ? std::string_view(opening.Module.Source()) : text_.Text(),
                           stored, setting);
  diagnostics_ = DiagnoseCalls(*file_, dialect_);
}

}  // namespace tarvix::lsp
