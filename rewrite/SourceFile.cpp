#include "SourceFile.h"

#include <algorithm>

#include "BasicLexer.h"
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

// The start of the line that holds `at`; an LF after a CR belongs to the line they end.
std::size_t LineStart(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  at -= at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r' ? 1 : 0;
  const std::size_t before = at == 0 ? std::string_view::npos : text.find_last_of("\r\n", at - 1);
  return before == std::string_view::npos ? 0 : before + 1;
}

// The end of the line that begins at `begin`, before its line end.
std::size_t LineEnd(std::string_view text, std::size_t begin) {
  return std::min(text.find_first_of("\r\n", begin), text.size());
}

// The start of the line after the one that ends at `end`, or the text's size.
std::size_t NextLineStart(std::string_view text, std::size_t end) {
  end += end < text.size() && text[end] == '\r' ? 1 : 0;
  end += end < text.size() && text[end] == '\n' ? 1 : 0;
  return end;
}

// The start of the line before the one that begins at `begin`, which must not be 0.
std::size_t PreviousLineStart(std::string_view text, std::size_t begin) {
  return LineStart(text, begin - 1);
}

// Whether the line that begins at `begin` may go on to the next: it ends in `_`, which the reader
// takes for a continuation after a blank, a literal or a parenthesis alike. More lines pass than
// go on, never fewer, so that the lines read again begin and end whole statements.
bool MayGoOn(std::string_view text, std::size_t begin) {
  const std::string_view line = text.substr(begin, LineEnd(text, begin) - begin);
  const std::size_t last = line.find_last_not_of(" \t");
  return last != std::string_view::npos && line[last] == '_';
}

// The start of the statement that holds the line at `begin`.
std::size_t StatementStart(std::string_view text, std::size_t begin) {
  begin = LineStart(text, begin);
  while (begin > 0 && MayGoOn(text, PreviousLineStart(text, begin))) {
    begin = PreviousLineStart(text, begin);
  }
  return begin;
}

// The end of the statement that holds the line at `begin`, before its line end.
std::size_t StatementEnd(std::string_view text, std::size_t begin) {
  begin = LineStart(text, begin);
  while (MayGoOn(text, begin) && LineEnd(text, begin) < text.size()) {
    begin = NextLineStart(text, LineEnd(text, begin));
  }
  return LineEnd(text, begin);
}

// Whether the line at `begin` may be one of the lines that build a `Msg` up, which declare a
// variable with Dim or assign to it: more lines pass than the reader takes, never fewer.
bool MayBuildUp(std::string_view text, std::size_t begin) {
  const std::string_view line = text.substr(begin, LineEnd(text, begin) - begin);
  const std::string_view word = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  return line.find('=') != std::string_view::npos ||
         tarvix::detail::SameWord(word.substr(0, std::min<std::size_t>(word.size(), 4)), "Dim ");
}

std::size_t LineBreaks(std::string_view text) {
  return tarvix::PlaceOf(text, text.size()).Line - 1;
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
  file.all_ = all;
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
    // The places count in the file's own bytes, which for a stored module are not its source's.
    const auto fileOffset = [&](std::size_t offset) {
      return file.stored_ ? opening.Module.FileOffset(offset) : offset;
    };
    call.Begin = walk.At(fileOffset(outcome.Span.Begin));
    if (outcome.Refusal && outcome.Refusal->Offset < outcome.Span.End) {
      call.Refused = walk.At(fileOffset(outcome.Refusal->Offset));
    }
    call.End = walk.At(fileOffset(outcome.Span.End));
    if (outcome.Refusal && outcome.Refusal->Offset >= outcome.Span.End) {
      call.Refused = walk.At(fileOffset(outcome.Refusal->Offset));
    }
    call.Outcome = std::move(outcome);
    file.calls_.push_back(std::move(call));
  }
  return file;
}

std::string SourceFile::InFile(std::string_view text) const {
  return stored_ ? tarvix::StoredModule::Encode(text) : std::string(text);
}

std::optional<SourceFile::CallsEdit> SourceFile::Edit(std::size_t begin, std::size_t end,
                                                      std::string_view text, std::string_view name,
                                                      Failure& failure) {
  begin = std::min(begin, bytes_.size());
  end = std::clamp(end, begin, bytes_.size());
  const std::size_t oldEnd = StatementEnd(bytes_, end);
  std::string removed = bytes_.substr(begin, end - begin);
  const std::size_t count = calls_.size();
  bytes_.replace(begin, end - begin, text);
  const std::size_t inserted = begin + text.size();
  if (stored_ || !all_ ||
      tarvix::StoredModule::Open(bytes_).Outcome != tarvix::StoredModuleOutcome::NotStored) {
    std::string before = bytes_;
    before.replace(begin, text.size(), removed);
    std::optional<SourceFile> whole = Read(std::move(bytes_), name, all_, failure);
    if (!whole) {
      return std::nullopt;
    }
    *this = std::move(*whole);
    return CallsEdit{0, count, calls_.size(), std::move(before), bytes_, true};
  }
  // The region to read again: from the start of the statement before the edit's, and of the
  // lines above it that may build a Msg up, to the end of the statement after the edit's and of
  // the lines after it that may build one up for a call. Its ends stay a line away from the edit,
  // which could have split a CR LF or joined a CR to an LF there.
  std::size_t from = StatementStart(bytes_, begin);
  if (from > 0) {
    from = StatementStart(bytes_, PreviousLineStart(bytes_, from));
  }
  while (from > 0 && MayBuildUp(bytes_, PreviousLineStart(bytes_, from))) {
    from = StatementStart(bytes_, PreviousLineStart(bytes_, from));
  }
  std::size_t to = std::max(StatementEnd(bytes_, inserted), oldEnd - (end - begin) + text.size());
  while (to < bytes_.size()) {
    const std::size_t next = NextLineStart(bytes_, to);
    to = StatementEnd(bytes_, next);
    if (!MayBuildUp(bytes_, next)) {
      break;
    }
  }
  const std::size_t oldTo = to - text.size() + (end - begin);
  std::string before = bytes_.substr(from, begin - from);
  before.append(removed).append(bytes_, inserted, to - inserted);

  const auto first = std::ranges::lower_bound(
      calls_, from, {}, [](const CallInFile& call) { return call.Begin.Offset; });
  const auto last = std::ranges::lower_bound(
      first, calls_.end(), oldTo, {}, [](const CallInFile& call) { return call.Begin.Offset; });
  // The place of `from` is counted from the last call before it, rather than from the start.
  tarvix::SourcePlace fromPlace;
  if (first != calls_.begin()) {
    const FilePlace& anchor = std::prev(first)->Begin;
    fromPlace.Line = anchor.Place.Line + LineBreaks(std::string_view(bytes_).substr(
                                             anchor.Offset, from - anchor.Offset));
  } else {
    fromPlace.Line = 1 + LineBreaks(std::string_view(bytes_).substr(0, from));
  }
  const std::string_view after = std::string_view(bytes_).substr(from, to - from);
  // The places are counted in one walk over the region, from the place of its start.
  tarvix::SourcePlaces walk(after);
  const auto placed = [&](std::size_t offset) {
    const tarvix::SourcePlace place = walk.At(offset);
    return FilePlace{offset + from, {place.Line + fromPlace.Line - 1, place.Column}};
  };
  std::vector<CallInFile> read;
  for (tarvix::CallOutcome& outcome : tarvix::ReadMsgBoxCalls(after)) {
    CallInFile call;
    call.Begin = placed(outcome.Span.Begin);
    if (outcome.Refusal && outcome.Refusal->Offset < outcome.Span.End) {
      call.Refused = placed(outcome.Refusal->Offset);
    }
    call.End = placed(outcome.Span.End);
    if (outcome.Refusal && outcome.Refusal->Offset >= outcome.Span.End) {
      call.Refused = placed(outcome.Refusal->Offset);
    }
    outcome.Span = {call.Begin.Offset, call.End.Offset};
    if (outcome.Refusal) {
      outcome.Refusal->Offset = call.Refused.Offset;
      outcome.Refusal->Place = call.Refused.Place;
    }
    call.Outcome = std::move(outcome);
    read.push_back(std::move(call));
  }
  const std::ptrdiff_t lines = static_cast<std::ptrdiff_t>(LineBreaks(after)) -
                               static_cast<std::ptrdiff_t>(LineBreaks(before));
  const std::ptrdiff_t bytes =
      static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(end - begin);
  const std::size_t at = static_cast<std::size_t>(first - calls_.begin());
  const std::size_t gone = static_cast<std::size_t>(last - first);
  const auto move = [&](FilePlace& place) {
    place.Offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place.Offset) + bytes);
    place.Place.Line =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place.Place.Line) + lines);
  };
  for (auto call = last; call != calls_.end(); ++call) {
    move(call->Begin);
    move(call->End);
    call->Outcome.Span = {call->Begin.Offset, call->End.Offset};
    if (call->Outcome.Refusal) {
      move(call->Refused);
      call->Outcome.Refusal->Offset = call->Refused.Offset;
      call->Outcome.Refusal->Place = call->Refused.Place;
    }
  }
  const std::size_t added = read.size();
  const auto place = calls_.erase(first, last);
  calls_.insert(place, std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return CallsEdit{at, gone, added, std::move(before), after, false};
}
