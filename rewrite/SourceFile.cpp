#include "SourceFile.h"

#include "SourcePlaces.h"
#include "Utf8Validation.h"

namespace {

// A stored module's places are those of the file, not of its decoded source.
class PlaceWalk {
 public:
  explicit PlaceWalk(std::string_view text) : places_(text) {}

  FilePlace At(std::size_t offset) { return {offset, places_.At(offset)}; }

 private:
  tarvix::SourcePlaces places_;
};

std::vector<tarvix::CallOutcome> ReadCalls(std::string_view source, bool all) {
  if (all) {
    return tarvix::ReadMsgBoxCalls(source);
  }
  std::optional<tarvix::CallOutcome> one = tarvix::ReadOneMsgBoxCall(source);
  return one ? std::vector{std::move(*one)} : std::vector<tarvix::CallOutcome>{};
}

}  // namespace

std::string PlaceReport(std::string_view name, const FilePlace& at, std::string_view text) {
  return std::string(name) + ":" + std::to_string(at.Place.Line) + ":" +
         std::to_string(at.Place.Column) + ": " + std::string(text);
}

std::string RefusalReport(std::string_view name, const CallInFile& call) {
  const tarvix::ReadRefusal& refusal = *call.Outcome.Refusal;
  return PlaceReport(name, call.Refused, "the " + refusal.Argument + " " + refusal.Reason + ".");
}

std::optional<SourceFile> SourceFile::Read(std::string bytes, std::string_view name, bool all,
                                           Failure& failure) {
  if (const auto bad = tarvix::FirstBadUtf8Byte(bytes)) {
    failure.Sentence = std::string(name) + " is not valid UTF-8: the first bad byte is at offset " +
                       std::to_string(*bad) + ".";
    return std::nullopt;
  }
  SourceFile file;
  file.bytes_ = std::move(bytes);
  const tarvix::StoredModule::Opening opening = tarvix::StoredModule::Open(file.bytes_);
  if (opening.Outcome == tarvix::StoredModuleOutcome::Malformed) {
    const FilePlace at{opening.ProblemOffset, tarvix::PlaceOf(file.bytes_, opening.ProblemOffset)};
    failure = {PlaceReport(name, at, "the stored module " + opening.Problem + "."), true};
    return std::nullopt;
  }
  file.stored_ = opening.Outcome == tarvix::StoredModuleOutcome::Decoded;
  const std::string_view source = file.stored_ ? opening.Module.Source() : file.bytes_;
  PlaceWalk walk(file.bytes_);
  for (tarvix::CallOutcome& outcome : ReadCalls(source, all)) {
    CallInFile call;
    if (file.stored_) {
      const tarvix::StoredModule& module = opening.Module;
      call.Begin = walk.At(module.FileOffset(outcome.Span.Begin));
      if (outcome.Refusal && outcome.Refusal->Offset < outcome.Span.End) {
        call.Refused = walk.At(module.FileOffset(outcome.Refusal->Offset));
      }
      call.End = walk.At(module.FileOffset(outcome.Span.End));
      if (outcome.Refusal && outcome.Refusal->Offset >= outcome.Span.End) {
        call.Refused = walk.At(module.FileOffset(outcome.Refusal->Offset));
      }
    } else {
      call.Begin = {outcome.Span.Begin, outcome.BeginPlace};
      call.End = {outcome.Span.End, outcome.EndPlace};
      if (outcome.Refusal) {
        call.Refused = {outcome.Refusal->Offset, outcome.Refusal->Place};
      }
    }
    call.Outcome = std::move(outcome);
    file.calls_.push_back(std::move(call));
  }
  return file;
}

std::string SourceFile::InFile(std::string_view text) const {
  return stored_ ? tarvix::StoredModule::Encode(text) : std::string(text);
}
