#pragma once

#include <cstddef>
#include <string_view>

#include "CallReader.h"

namespace tarvix {

/// The places of offsets in a text that are asked for in the order they stand, as a reader moves
/// through it: each is counted on from the last one, so that a whole text costs one walk. An
/// offset before the last one is counted again from its line's start, or from the text's start.
class SourcePlaces {
 public:
  explicit SourcePlaces(std::string_view text);
  SourcePlaces(const SourcePlaces&) = delete;
  SourcePlaces& operator=(const SourcePlaces&) = delete;

  SourcePlace At(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t lineBegin_ = 0;
  SourcePlace place_;
};

}  // namespace tarvix
