#include "StyleEvaluator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "StyleTables.h"

namespace tarvix::detail {
namespace {

constexpr int kDeepest = 64;
constexpr std::string_view kNotConstant = "is not a constant sum of style values";

// A name blind to the case of ASCII letters, as Basic is: its length and its first and last eight
// bytes, each read at once, with the bit set that tells a lower-case ASCII letter from its capital.
// The bit maps no byte of a name but a capital onto a lower-case letter, so two names of up to
// sixteen bytes are the same word exactly when their keys are equal. Hashed byte by byte, each
// step waited for the multiplication of the one before.
struct NameKey {
  std::uint64_t Head = 0;
  std::uint64_t Tail = 0;
  std::size_t Size = 0;

  friend bool operator==(const NameKey&, const NameKey&) = default;
};

constexpr std::size_t kKeyPart = sizeof(std::uint64_t);

// Inlined, so that the key stays in registers rather than going through the stack.
[[gnu::always_inline]] inline NameKey KeyOf(std::string_view name) {
  constexpr std::uint64_t kLowerCase = 0x2020202020202020;
  NameKey key{.Size = name.size()};
  if (name.size() >= kKeyPart) {
    std::memcpy(&key.Head, name.data(), kKeyPart);
    std::memcpy(&key.Tail, name.data() + name.size() - kKeyPart, kKeyPart);
    key.Head |= kLowerCase;
    key.Tail |= kLowerCase;
  } else {
    for (std::size_t i = name.size(); i-- > 0;) {
      key.Head = key.Head << 8 | (static_cast<unsigned char>(name[i]) | 0x20U);
    }
  }
  return key;
}

struct NamedValue {
  std::string_view Name;
  NameKey Key;
  std::int32_t Value;
  Dialect Language;
};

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
          Put(name, value, dialect);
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
    const NameKey key = KeyOf(name);
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % kSlots) {
      if (slots_[slot] < 0) {
        return nullptr;
      }
      const NamedValue& entry = values_[static_cast<std::size_t>(slots_[slot])];
      if (entry.Key == key && (key.Size <= 2 * kKeyPart || SameWord(entry.Name, name))) {
        return &entry;
      }
    }
  }

 private:
  // Several times the names there are, so that a search seldom goes past its first slot.
  static constexpr std::size_t kSlots = 512;

  static std::size_t SlotOf(const NameKey& key) {
    const std::uint64_t hash =
        (key.Head * 0x9E3779B97F4A7C15) ^ (key.Tail * 0xC2B2AE3D27D4EB4F) ^ key.Size;
    return (hash >> 32) % kSlots;
  }

  void Put(std::string_view name, std::int32_t value, Dialect dialect) {
    const NameKey key = KeyOf(name);
    std::size_t slot = SlotOf(key);
    while (slots_[slot] >= 0) {
      slot = (slot + 1) % kSlots;
    }
    slots_[slot] = static_cast<std::int16_t>(values_.size());
    values_.push_back({name, key, value, dialect});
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
  std::int64_t value = 0;
  const bool constant = Disjunction(0, value);
  if (constant && at_ != tokens_.size()) {
    Refuse(std::string(kNotConstant));
  }
  if (!sum_.Refusal) {
    sum_.Value = constant ? value : 0;
  }
  return std::move(sum_);
}

// `Or` binds more loosely than `+`, as in Basic.
bool StyleEvaluator::Disjunction(int depth, std::int64_t& value) {
  if (!Sum(depth, value)) {
    return false;
  }
  while (at_ < tokens_.size() && tokens_[at_].Is(Keyword::Or)) {
    ++at_;
    std::int64_t next = 0;
    if (!Sum(depth, next)) {
      return false;
    }
    value |= next;
  }
  return true;
}

bool StyleEvaluator::Sum(int depth, std::int64_t& value) {
  if (!Term(depth, value)) {
    return false;
  }
  while (AtSymbol("+")) {
    ++at_;
    std::int64_t next = 0;
    if (!Term(depth, next)) {
      return false;
    }
    value += next;
  }
  return true;
}

bool StyleEvaluator::Term(int depth, std::int64_t& value) {
  if (at_ >= tokens_.size()) {
    Refuse(std::string(kNotConstant));
    return false;
  }
  const BasicToken& token = tokens_[at_];
  if (AtSymbol("(") && depth < kDeepest) {
    ++at_;
    if (!Disjunction(depth + 1, value) || !AtSymbol(")")) {
      Refuse(std::string(kNotConstant));
      return false;
    }
    ++at_;
    return true;
  }
  if (token.Kind == TokenKind::Number) {
    if (!QuickNumberValue(TextOf(token), value) || value > kLargest || value < -kLargest) {
      Refuse("holds " + std::string(TextOf(token)) +
             ", which is no whole number that a style can be");
      return false;
    }
    ++at_;
    return true;
  }
  if (token.Kind == TokenKind::Word) {
    const std::string_view word = TextOf(token);
    const NamedValue* entry = StyleNames().Find(word);
    if (entry == nullptr) {
      Refuse("holds " + std::string(word) + ", which is not a constant");
      return false;
    }
    sum_.NamesLibreOffice = sum_.NamesLibreOffice || entry->Language == Dialect::LibreOffice;
    sum_.NamesVb6Only = sum_.NamesVb6Only || entry->Language == Dialect::Vb6;
    ++at_;
    value = entry->Value;
    return true;
  }
  Refuse(std::string(kNotConstant));
  return false;
}

}  // namespace tarvix::detail
