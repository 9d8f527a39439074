#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "CallReader.h"
#include "LineBreakSearch.h"

namespace tarvix {

/// The places of offsets in a text that are asked for in the order they stand, as a reader moves
/// through it: each is counted on from the last one, so that a whole text costs one walk. An
/// offset before the last one is counted again from its line's start, or from the text's start.
class SourcePlaces {
 public:
  explicit SourcePlaces(std::string_view text);
  /// Shares the search for line breaks of a reader of the same text, so that the bytes are
  /// searched once between them.
  SourcePlaces(std::string_view text, detail::LineBreakSearch& lineBreaks);
  SourcePlaces(const SourcePlaces&) = delete;
  SourcePlaces& operator=(const SourcePlaces&) = delete;

  SourcePlace At(std::size_t offset);

 private:
  std::string_view text_;
  std::optional<detail::LineBreakSearch> ownLineBreaks_;
  detail::LineBreakSearch& lineBreaks_;
  std::size_t at_ = 0;
  std::size_t lineBegin_ = 0;
  SourcePlace place_;
};

}  // namespace tarvix
