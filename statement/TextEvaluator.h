#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "BasicLexer.h"

namespace tarvix::detail {

/// The value of a constant text expression: literals, `&` and `+`, parentheses, `Chr`/`ChrW` of a
/// number literal and the text constants (`vbCrLf`, `vbTab`, ...).
class TextEvaluator {
 public:
  TextEvaluator(std::string_view source, std::span<const BasicToken> tokens);

  enum class Breaks {
    /// CR and LF as the source wrote them.
    AsWritten,
    /// Each CR LF, lone CR and lone LF as one CR LF, as the builder holds line breaks.
    AsTheBuilderHolds,
  };

  /// Puts the text into `out`; false, with `out` empty, when the tokens are not a constant text
  /// expression.
  bool Evaluate(Breaks breaks, std::string& out) const;

  /// `text` with each CR LF, lone CR and lone LF as one CR LF, as the builder holds line breaks.
  static std::string WithLineBreaks(std::string_view text);

 private:
  bool Append(Breaks breaks, std::string& out) const;
  std::string_view TextOf(const BasicToken& token) const;

  std::string_view source_;
  std::span<const BasicToken> tokens_;
};

}  // namespace tarvix::detail
