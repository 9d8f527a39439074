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

  enum class Breaks {
    /// CR and LF as the source wrote them.
    AsWritten,
    /// Each CR LF, lone CR and lone LF as one CR LF, as the builder holds line breaks.
    AsTheBuilderHolds,
  };

  /// The text; nothing when the tokens are not a constant text expression.
  std::optional<std::string> Evaluate(Breaks breaks);

  /// `text` with each CR LF, lone CR and lone LF as one CR LF, as the builder holds line breaks.
  static std::string WithLineBreaks(std::string_view text);

 private:
  bool Sum(std::string& out, int depth);
  bool Term(std::string& out, int depth);
  bool Character(bool wide, std::string& out);
  void AppendTerm(std::string& out, std::string_view term);
  bool AtSymbol(std::string_view symbol) const;
  std::string_view TextOf(const BasicToken& token) const;

  std::string_view source_;
  std::span<const BasicToken> tokens_;
  std::size_t at_ = 0;
  bool builderBreaks_ = false;
  // The last character appended was a CR, written as CR LF already.
  bool afterReturn_ = false;
};

}  // namespace tarvix::detail
