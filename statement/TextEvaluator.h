#pragma once

#include <cstddef>
#include <optional>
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

  /// The text, with its line breaks as the source wrote them; nothing when the tokens are not a
  /// constant text expression.
  std::optional<std::string> Evaluate();

  /// `text` with each CR LF, lone CR and lone LF as one CR LF, as the builder holds line breaks.
  static std::string WithLineBreaks(std::string_view text);

 private:
  bool Sum(std::string& out, int depth);
  bool Term(std::string& out, int depth);
  bool Character(std::string_view function, std::string& out);
  bool AtSymbol(std::string_view symbol) const;
  std::string_view TextOf(const BasicToken& token) const;

  std::string_view source_;
  std::span<const BasicToken> tokens_;
  std::size_t at_ = 0;
};

}  // namespace tarvix::detail
