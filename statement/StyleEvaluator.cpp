#include "StyleEvaluator.h"

#include <algorithm>
#include <array>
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

// A name's hash, blind to the case of ASCII letters as Basic is.
std::uint64_t NameHash(std::string_view name) {
  constexpr std::uint64_t kBasis = 0xCBF29CE484222325;
  constexpr std::uint64_t kPrime = 0x100000001B3;
  std::uint64_t hash = kBasis;
  for (const char c : name) {
    hash = (hash ^ (static_cast<unsigned char>(c) | 0x20U)) * kPrime;
  }
  return hash;
}

// Every style constant of every dialect, taken from the style tables, in a table that a name's
// hash points into: comparing a word with every name of its length cost a good part of the time
// of reading a style.
class NamedValues {
 public:
  NamedValues() {
    auto add = [this](const DialectNames& names, std::int32_t value) {
      for (const Dialect dialect : Dialects()) {
        const std::string_view name = names.In(dialect);
        // A name that VB4 lacks but VB6 has is VB6's own: the dialect it is first found in.
        if (!name.empty() && Find(name) == nullptr) {
          Put({name, value, dialect});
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
  }

  const NamedValue* Find(std::string_view name) const {
    for (std::size_t slot = SlotOf(name);; slot = (slot + 1) % kSlots) {
      if (slots_[slot] < 0) {
        return nullptr;
      }
      const NamedValue& entry = values_[static_cast<std::size_t>(slots_[slot])];
      if (SameWord(entry.Name, name)) {
        return &entry;
      }
    }
  }

 private:
  // Several times the names there are, so that a search seldom goes past its first slot.
  static constexpr std::size_t kSlots = 512;

  static std::size_t SlotOf(std::string_view name) { return NameHash(name) % kSlots; }

  void Put(const NamedValue& entry) {
    std::size_t slot = SlotOf(entry.Name);
    while (slots_[slot] >= 0) {
      slot = (slot + 1) % kSlots;
    }
    slots_[slot] = static_cast<std::int16_t>(values_.size());
    values_.push_back(entry);
  }

  std::vector<NamedValue> values_;
  std::array<std::int16_t, kSlots> slots_ = [] {
    std::array<std::int16_t, kSlots> empty{};
    empty.fill(-1);
    return empty;
  }();
};

const NamedValues& StyleNames() {
  static const NamedValues names;
  return names;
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
  while (value && at_ < tokens_.size() && tokens_[at_].Is(Keyword::Or)) {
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
    const auto value = QuickNumberValue(TextOf(token));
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
    const NamedValue* entry = StyleNames().Find(word);
    if (entry == nullptr) {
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
