#include "StyleEvaluator.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "StyleTables.h"

namespace tarvix::detail {
namespace {

constexpr int kDeepest = 64;
constexpr std::string_view kNotConstant = "is not a constant sum of style values";

struct NamedValue {
  std::string_view Name;
  std::int32_t Value;
  Dialect Language;
};

// Every style constant of every dialect, taken from the style tables. A name that VB4 lacks but
// VB6 has is VB6's own.
const std::vector<NamedValue>& NamedValues() {
  static const std::vector<NamedValue> values = [] {
    std::vector<NamedValue> all;
    auto add = [&all](const DialectNames& names, std::int32_t value) {
      for (const Dialect dialect : Dialects()) {
        const std::string_view name = names.In(dialect);
        const bool known = std::ranges::any_of(
            all, [name](const NamedValue& entry) { return entry.Name == name; });
        if (!name.empty() && !known) {
          all.push_back({name, value, dialect});
        }
      }
    };
    for (const IconOption& row : IconOptions()) {
      add(row.Names, row.Value);
    }
    for (auto rows : {ButtonSetOptions(), DefaultButtonOptions(Dialect::Vb6), ModalityOptions(),
                      FlagOptions()}) {
      for (const StyleOption& row : rows) {
        add(row.Names, row.ItemNumber);
      }
    }
    // By length, so that a word is compared only with the names as long as it; stable, so that
    // the dialect that a name is first found in stays the one it is taken from.
    std::ranges::stable_sort(all, {}, [](const NamedValue& entry) { return entry.Name.size(); });
    return all;
  }();
  return values;
}

// Far beyond any style, so that no sum of such terms leaves 64 bits.
constexpr std::int64_t kLargest = std::int64_t{1} << 40;

}  // namespace

StyleEvaluator::StyleEvaluator(std::string_view source, std::span<const BasicToken> tokens)
    : source_(source), tokens_(tokens) {}

std::string_view StyleEvaluator::TextOf(const BasicToken& token) const {
  return TokenText(source_, token);
}

bool StyleEvaluator::AtSymbol(std::string_view symbol) const {
  return at_ < tokens_.size() && tokens_[at_].IsSymbol(symbol);
}

bool StyleEvaluator::AtWord(std::string_view word) const {
  return at_ < tokens_.size() && tokens_[at_].Kind == TokenKind::Word &&
         SameWord(TextOf(tokens_[at_]), word);
}

void StyleEvaluator::Refuse(std::string reason) {
  if (!sum_.Refusal) {
    sum_.Refusal = std::move(reason);
  }
}

StyleSum StyleEvaluator::Evaluate() {
  at_ = 0;
  sum_ = {};
  const auto value = Disjunction(0);
  if (value && at_ != tokens_.size()) {
    Refuse(std::string(kNotConstant));
  }
  if (!sum_.Refusal) {
    sum_.Value = value.value_or(0);
  }
  return sum_;
}

// `Or` binds more loosely than `+`, as in Basic.
std::optional<std::int64_t> StyleEvaluator::Disjunction(int depth) {
  auto value = Sum(depth);
  while (value && AtWord("Or")) {
    ++at_;
    const auto next = Sum(depth);
    if (!next) {
      return std::nullopt;
    }
    *value |= *next;
  }
  return value;
}

std::optional<std::int64_t> StyleEvaluator::Sum(int depth) {
  auto value = Term(depth);
  while (value && AtSymbol("+")) {
    ++at_;
    const auto next = Term(depth);
    if (!next) {
      return std::nullopt;
    }
    *value += *next;
  }
  return value;
}

std::optional<std::int64_t> StyleEvaluator::Term(int depth) {
  if (at_ >= tokens_.size()) {
    Refuse(std::string(kNotConstant));
    return std::nullopt;
  }
  const BasicToken& token = tokens_[at_];
  if (AtSymbol("(") && depth < kDeepest) {
    ++at_;
    const auto value = Disjunction(depth + 1);
    if (!value || !AtSymbol(")")) {
      Refuse(std::string(kNotConstant));
      return std::nullopt;
    }
    ++at_;
    return value;
  }
  if (token.Kind == TokenKind::Number) {
    const auto value = NumberValue(TextOf(token));
    if (!value || *value > kLargest || *value < -kLargest) {
      Refuse("holds " + std::string(TextOf(token)) +
             ", which is no whole number that a style can be");
      return std::nullopt;
    }
    ++at_;
    return value;
  }
  if (token.Kind == TokenKind::Word) {
    const std::string_view word = TextOf(token);
    const auto sameLength = std::ranges::equal_range(
        NamedValues(), word.size(), {}, [](const NamedValue& entry) { return entry.Name.size(); });
    const auto entry = std::ranges::find_if(
        sameLength, [word](const NamedValue& entry) { return SameWord(entry.Name, word); });
    if (entry == sameLength.end()) {
      Refuse("holds " + std::string(word) + ", which is not a constant");
      return std::nullopt;
    }
    sum_.NamesLibreOffice = sum_.NamesLibreOffice || entry->Language == Dialect::LibreOffice;
    sum_.NamesVb6Only = sum_.NamesVb6Only || entry->Language == Dialect::Vb6;
    ++at_;
    return entry->Value;
  }
  Refuse(std::string(kNotConstant));
  return std::nullopt;
}

}  // namespace tarvix::detail
