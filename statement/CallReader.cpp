/*
 * Thin entry points over CallScanner, which does the reading; the single-call form reads the whole
 * source first, then judges by how many outcomes came back.
 */
#include "CallReader.h"

#include <string>
#include <utility>

#include "CallScanner.h"
#include "SourcePlaces.h"

namespace tarvix {

// Builds a new SourcePlaces for each lookup, where CallScanner keeps one for all its refusals.
SourcePlace PlaceOf(std::string_view source, std::size_t offset) {
  return SourcePlaces(source).At(offset);
}

std::string ReadRefusal::Sentence() const {
  std::string sentence = "The " + Argument + " at line " + std::to_string(Place.Line) +
                         ", column " + std::to_string(Place.Column) + " " + Reason + ".";
  return sentence;
}

std::vector<CallOutcome> ReadMsgBoxCalls(std::string_view source) {
  return detail::CallScanner(source).ReadAll();
}

std::optional<CallOutcome> ReadOneMsgBoxCall(std::string_view source) {
  std::vector<CallOutcome> calls = ReadMsgBoxCalls(source);
  if (calls.empty()) {
    return std::nullopt;
  }
  // Refused calls count too, so an unreadable first call is still reported as a second-call
  // refusal.
  if (calls.size() > 1) {
    CallOutcome second = std::move(calls[1]);
    // The second call may have been read well; its settings must not stand beside the refusal.
    second.Call.reset();
    second.Refusal = ReadRefusal{"call", second.Span.Begin, PlaceOf(source, second.Span.Begin),
                                 "is a second call, where one alone was expected"};
    return second;
  }
  return std::move(calls.front());
}

}  // namespace tarvix
