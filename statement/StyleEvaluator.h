#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "BasicLexer.h"

namespace tarvix::detail {

/// What a style expression adds up to.
struct StyleSum {
  std::int64_t Value = 0;
  /// It names an `MB_` constant.
  bool NamesLibreOffice = false;
  /// It names a constant that only VB6 has.
  bool NamesVb6Only = false;
  /// Why it is not a constant sum, as the end of a sentence about the style; nothing when it is.
  std::optional<std::string> Refusal;
};

/// The value of a style expression: a sum, with `+` or `Or` and parentheses, of the style
/// constants of VB and LibreOffice Basic and of number literals, computed as Basic does.
class StyleEvaluator {
 public:
  StyleEvaluator(std::string_view source, std::span<const BasicToken> tokens);

  StyleSum Evaluate();

 private:
  // Each gives its value in `value`, and false when the tokens are no constant sum; not as an
  // optional, which the compiler passed through the stack and loaded again before its stores had
  // landed.
  bool Disjunction(int depth, std::int64_t& value);
  bool Sum(int depth, std::int64_t& value);
  bool Term(int depth, std::int64_t& value);
  bool AtSymbol(std::string_view symbol) const;
  std::string_view TextOf(const BasicToken& token) const;
  void Refuse(std::string reason);

  std::string_view source_;
  std::span<const BasicToken> tokens_;
  std::size_t at_ = 0;
  StyleSum sum_;
};

}  // namespace tarvix::detail
