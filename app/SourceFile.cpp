/*
 * Turns a file's bytes into the MsgBox calls found in them, with begin, end and refusal placed in
 * the file itself. Read turns away bytes that are not UTF-8, then a malformed stored module,
 * before it looks for calls. A stored module is searched in decoded form, so its offsets go back
 * through FileOffset and PlaceWalk finds their lines and columns; plain text keeps the reader's
 * own places. InFile goes the other way, giving new text the file's encoding.
 */
#include "SourceFile.h"

#include "LineContinuation.h"
#include "Utf8Validation.h"

namespace {

bool EndsLine(std::string_view text, std::size_t at) {
  // The CR of a CR LF pair does not count, so the pair is one line end, at its LF; a lone CR
  // counts, even as the last byte.
  return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// Places offsets of a text that come in order with one walk over it, as the reader places its
// calls, since a stored module's places are not those of its decoded source. An offset before
// the last one starts the walk again.
class PlaceWalk {
 public:
  explicit PlaceWalk(std::string_view text) : text_(text) {}

  FilePlace At(std::size_t offset) {
    if (offset < offset_) {
      *this = PlaceWalk(text_);
    }
    bool newLine = false;
    for (std::size_t i = offset_; i < offset; ++i) {
      if (EndsLine(text_, i)) {
        ++place_.Line;
        lineStart_ = i + 1;
        newLine = true;
      }
    }
    // In "ab\ncd", going to offset 4 passes the LF at 2, so counting starts at 3 and the column is
    // 1 + 1 = 2. With no line end passed, the characters since the last offset add to the last
    // column.
    const std::size_t from = newLine ? lineStart_ : offset_;
    place_.Column =
        (newLine ? 1 : place_.Column) + tarvix::CharacterCount(text_.substr(from, offset - from));
    offset_ = offset;
    return {offset, place_};
  }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t lineStart_ = 0;
  tarvix::SourcePlace place_;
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
  // The call must hold a refusal.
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
  // The walk and, for plain text, source only view bytes_, so it must stay unchanged until the
  // loop ends.
  PlaceWalk walk(file.bytes_);
  for (tarvix::CallOutcome& outcome : ReadCalls(source, all)) {
    CallInFile call;
    if (file.stored_) {
      const tarvix::StoredModule& module = opening.Module;
      call.Begin = walk.At(module.FileOffset(outcome.Span.Begin));
      // A refusal inside the call is placed before End, and one at or past End after it, so that
      // the walk moves forward instead of starting again.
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
    // Moved last, since the places above are read from outcome.
    call.Outcome = std::move(outcome);
    file.calls_.push_back(std::move(call));
  }
  return file;
}

std::string SourceFile::InFile(std::string_view text) const {
  return stored_ ? tarvix::StoredModule::Encode(text) : std::string(text);
}
