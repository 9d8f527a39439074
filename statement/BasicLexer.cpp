#include "BasicLexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "TokenLine.h"

namespace tarvix::detail {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

// Letters beyond ASCII are taken as letters, as the IDEs take them in names.
constexpr std::array<bool, 256> kWordParts = [] {
  std::array<bool, 256> parts{};
  for (unsigned c = 0; c < parts.size(); ++c) {
    parts[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c >= 0x80;
  }
  return parts;
}();

bool IsWordPart(char c) {
  return kWordParts[static_cast<unsigned char>(c)];
}

// What a token that begins with a byte may be, told by one look-up that also tells blanks and
// continuations, which took two tests of every token's first byte before it.
enum class CharClass : std::uint8_t {
  // A symbol of one character, which no other character follows in a symbol.
  Symbol,
  // `(`, `)` or `,`, symbols that shape a call's arguments.
  Separator,
  Blank,
  LineBreak,
  Apostrophe,
  Quote,
  Letter,
  // A line continuation, or a name that begins with `_`.
  Underscore,
  Digit,
  // The first character of `:=`, `<>`, `<=` or `>=`, or a symbol of its own.
  PairStart,
  // `&H` or `&O` opens a number; `&` alone is a symbol.
  Ampersand,
  // A point before a digit opens a number; alone it is a symbol, after which `Rem` is a name.
  Point,
};

constexpr std::array<CharClass, 256> kClasses = [] {
  std::array<CharClass, 256> classes{};
  for (unsigned c = 0; c < classes.size(); ++c) {
    classes[c] = c == ' ' || c == '\t'              ? CharClass::Blank
                 : c == '\r' || c == '\n'           ? CharClass::LineBreak
                 : c == '\''                        ? CharClass::Apostrophe
                 : c == '"'                         ? CharClass::Quote
                 : c == '_'                         ? CharClass::Underscore
                 : c >= '0' && c <= '9'             ? CharClass::Digit
                 : kWordParts[c]                    ? CharClass::Letter
                 : c == ':' || c == '<' || c == '>' ? CharClass::PairStart
                 : c == '&'                         ? CharClass::Ampersand
                 : c == '.'                         ? CharClass::Point
                 : c == '(' || c == ')' || c == ',' ? CharClass::Separator
                                                    : CharClass::Symbol;
  }
  return classes;
}();

// A decimal literal's digits and points, told by one look-up.
constexpr std::array<bool, 256> kDecimalParts = [] {
  std::array<bool, 256> parts{};
  for (unsigned c = 0; c < parts.size(); ++c) {
    parts[c] = (c >= '0' && c <= '9') || c == '.';
  }
  return parts;
}();

bool IsWordSuffix(char c) {
  return c == '$' || c == '%' || c == '!' || c == '#' || c == '@';
}

bool IsNumberSuffix(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#' || c == '@';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct KeywordName {
  std::string_view Name;
  Keyword Code;
};

constexpr KeywordName kKeywords[] = {
    {"As", Keyword::As},
    {"Or", Keyword::Or},
    {"Sub", Keyword::Declaring},
    {"Get", Keyword::Declaring},
    {"Let", Keyword::Declaring},
    {"Set", Keyword::Declaring},
    {"Dim", Keyword::Declaring},
    {"New", Keyword::Declaring},
    {"VBA", Keyword::Vba},
    {"Rem", Keyword::Rem},
    {"Chr", Keyword::Chr},
    {"GoTo", Keyword::Declaring},
    {"Chr$", Keyword::Chr},
    {"ChrW", Keyword::ChrW},
    {"Then", Keyword::Then},
    {"Else", Keyword::Else},
    {"ReDim", Keyword::Declaring},
    {"Const", Keyword::Declaring},
    {"GoSub", Keyword::Declaring},
    {"ChrW$", Keyword::ChrW},
    {"Public", Keyword::Declaring},
    {"Static", Keyword::Declaring},
    {"Global", Keyword::Declaring},
    {"Friend", Keyword::Declaring},
    {"MsgBox", Keyword::MsgBox},
    {"Private", Keyword::Declaring},
    {"Declare", Keyword::Declaring},
    {"Function", Keyword::Declaring},
};
constexpr std::size_t kLongestKeyword =
    std::ranges::max(kKeywords, {}, [](const KeywordName& keyword) {
      return keyword.Name.size();
    }).Name.size();
static_assert(kLongestKeyword <= sizeof(std::uint64_t));

// A word of up to eight bytes as one number, with the bit set that tells a lower-case ASCII
// letter from its capital, so that a keyword is found by comparing numbers: comparing the text
// letter by letter with each keyword of its length cost most of the time of reading a word. The
// bit maps no byte but a capital onto a lower-case letter, so no other word takes a keyword's key.
constexpr std::uint64_t WordKey(std::string_view word) {
  std::uint64_t key = 0;
  for (std::size_t i = word.size(); i-- > 0;) {
    key = key << 8 | (static_cast<unsigned char>(word[i]) | 0x20U);
  }
  return key;
}

// The keywords in a table that a key's hash points into, each at a place of its own: a word is
// then one multiplication and one comparison away from its keyword, or from none.
constexpr unsigned kSlotBits = 7;

constexpr std::size_t SlotOf(std::uint64_t key, std::uint64_t multiplier) {
  return static_cast<std::size_t>((key * multiplier) >> (64 - kSlotBits));
}

constexpr std::uint64_t kSlotMultiplier = [] {
  for (std::uint64_t multiplier = 0x9E3779B97F4A7C15;; multiplier += 2) {
    std::array<bool, std::size_t{1} << kSlotBits> taken{};
    bool apart = true;
    for (const KeywordName& keyword : kKeywords) {
      const std::size_t slot = SlotOf(WordKey(keyword.Name), multiplier);
      apart = apart && !taken[slot];
      taken[slot] = true;
    }
    if (apart) {
      return multiplier;
    }
  }
}();

struct KeywordSlot {
  std::uint64_t Key = 0;
  Keyword Code = Keyword::None;
};

constexpr std::array<KeywordSlot, std::size_t{1} << kSlotBits> kKeywordSlots = [] {
  std::array<KeywordSlot, std::size_t{1} << kSlotBits> slots{};
  for (const KeywordName& keyword : kKeywords) {
    const std::uint64_t key = WordKey(keyword.Name);
    slots[SlotOf(key, kSlotMultiplier)] = {key, keyword.Code};
  }
  return slots;
}();

// The keyword of the word of `length` bytes at `word`, after which the source holds `available`
// bytes; eight of them are read at once where they are there. Inlined into the lexer's one call.
[[gnu::always_inline]] inline Keyword KeywordOf(const char* word, std::size_t length,
                                                std::size_t available) {
  if (length > kLongestKeyword) {
    return Keyword::None;
  }
  std::uint64_t key = 0;
  if (available >= sizeof key) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kLowerCase = 0x2020202020202020;
    std::memcpy(&key, word, sizeof key);
    const std::uint64_t kept =
        length == sizeof key ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    key = (key | kLowerCase) & kept;
  } else {
    key = WordKey({word, length});
  }
  const KeywordSlot& slot = kKeywordSlots[SlotOf(key, kSlotMultiplier)];
  return slot.Key == key ? slot.Code : Keyword::None;
}

// Whether `c` and `next` make one of the symbols of two characters: `:=`, `<>`, `<=`, `>=`.
bool IsPair(char c, char next) {
  switch (c) {
    case ':':
      return next == '=';
    case '<':
      return next == '>' || next == '=';
    case '>':
      return next == '=';
    default:
      return false;
  }
}

// Where the first `byte` at or after `from` stands, or the text's size.
std::size_t FindByte(std::string_view text, char byte, std::size_t from) {
  const void* found = std::memchr(text.data() + from, byte, text.size() - from);
  return found == nullptr ? text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace

std::optional<std::int64_t> NumberValue(std::string_view literal) {
  char suffix = 0;
  if (!literal.empty() && IsNumberSuffix(literal.back())) {
    suffix = literal.back();
    literal.remove_suffix(1);
  }
  int base = 10;
  if (literal.size() > 2 && literal[0] == '&') {
    base = Lower(literal[1]) == 'h' ? 16 : 8;
    literal.remove_prefix(2);
  }
  constexpr std::int64_t kLongLimit = std::int64_t{1} << 32;
  // Unsigned, so that a sign is not taken for part of the digits.
  std::uint64_t digits = 0;
  if (!literal.empty()) {
    const char* end = literal.data() + literal.size();
    const auto [stop, error] = std::from_chars(literal.data(), end, digits, base);
    if (error != std::errc{} || stop != end || digits >= kLongLimit) {
      return std::nullopt;
    }
  }
  const auto value = static_cast<std::int64_t>(digits);
  if (base == 10) {
    return value;
  }
  constexpr std::int64_t kIntegerLimit = std::int64_t{1} << 16;
  if (suffix != '&' && value < kIntegerLimit) {
    return value >= kIntegerLimit / 2 ? value - kIntegerLimit : value;
  }
  if (suffix == '%') {
    return std::nullopt;
  }
  return value >= kLongLimit / 2 ? value - kLongLimit : value;
}

BasicLexer::BasicLexer(std::string_view source)
    : source_(source),
      nextReturn_(FindByte(source, '\r', 0)),
      nextFeed_(FindByte(source, '\n', 0)) {}

// Where the line continuation whose `_` stands at `at` ends, or `at` when the `_` is none: a
// continuation is a `_` that opens a token, rather than ending a name, with only blanks after it
// on its line.
std::size_t BasicLexer::ContinuationEnd(std::size_t at) const {
  if (at > 0 && IsWordPart(source_[at - 1])) {
    return at;
  }
  std::size_t after = at + 1;
  while (after < source_.size() && IsBlank(source_[after])) {
    ++after;
  }
  if (after < source_.size() && !IsLineBreak(source_[after])) {
    return at;
  }
  if (after < source_.size() && source_[after] == '\r') {
    ++after;
  }
  if (after < source_.size() && source_[after] == '\n' && source_[after - 1] != '\n') {
    ++after;
  }
  return after;
}

// The first CR or LF at or after `at`, which only grows. Each of the two is searched for once up
// to where it stands: a long line's end is then found once rather than for each literal on it, and
// a text that ends its lines with one of them does not search for the other to its end every line.
// Inlined, since the two are nearly always known already.
inline std::size_t BasicLexer::LineBreakFrom(std::size_t at) {
  if (nextReturn_ < at) {
    nextReturn_ = FindByte(source_, '\r', at);
  }
  if (nextFeed_ < at) {
    nextFeed_ = FindByte(source_, '\n', at);
  }
  return std::min(nextReturn_, nextFeed_);
}

// The end of the number literal at `at`: `&H` or `&O` digits when `radix`, else decimal digits
// and points, with a type suffix.
[[gnu::always_inline]] inline std::size_t BasicLexer::NumberEnd(std::size_t at, bool radix) const {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  if (radix) {
    const bool hex = Lower(data[at + 1]) == 'h';
    at += 2;
    while (at < size && (hex ? IsHexDigit(data[at]) : IsOctalDigit(data[at]))) {
      ++at;
    }
  } else {
    while (at < size && kDecimalParts[static_cast<unsigned char>(data[at])]) {
      ++at;
    }
  }
  if (at < size && IsNumberSuffix(data[at])) {
    ++at;
  }
  return at;
}

// Inlined into the loop of NextLine, which saves a call for every token. The token's fields are
// kept in locals and stored once at the end, and the source and the place are the caller's
// locals: stores into the members, or of the tokens, would make the compiler load them again for
// every byte.
[[gnu::always_inline]] inline void BasicLexer::Scan(std::string_view source, BasicToken& token,
                                                    std::size_t& place, bool& afterDot) {
  const char* const data = source.data();
  const std::size_t size = source.size();
  std::size_t at = place;
  while (true) {
    if (at >= size) {
      place = at;
      token = {.Begin = at, .End = at};
      return;
    }
    const std::size_t begin = at;
    const char c = data[at];
    TokenKind kind = TokenKind::Symbol;
    bool closed = true;
    bool doubled = false;
    bool point = false;
    bool structural = false;
    Keyword word = Keyword::None;
    std::uint16_t symbol = 0;
    const CharClass cls = kClasses[static_cast<unsigned char>(c)];
    if (cls == CharClass::Symbol || cls == CharClass::Separator) {
      place = at + 1;
      afterDot = false;
      token = {.Begin = begin,
               .End = at + 1,
               .Kind = TokenKind::Symbol,
               .Structural = cls == CharClass::Separator,
               .Symbol = static_cast<unsigned char>(c)};
      return;
    }
    switch (cls) {
      case CharClass::Blank:
        ++at;
        continue;
      case CharClass::Underscore:
        if (const std::size_t after = ContinuationEnd(at); after != at) {
          at = after;
          continue;
        }
        [[fallthrough]];
      case CharClass::Letter: {
        ++at;
        while (at < size && IsWordPart(data[at])) {
          ++at;
        }
        if (at < size && IsWordSuffix(data[at])) {
          ++at;
        }
        const Keyword keyword = KeywordOf(data + begin, at - begin, size - begin);
        // VB wants a `:` before a `Rem` that follows code on its line, but LibreOffice Basic does
        // not, and people write it so; `Rem` is a reserved word in both, so it is never a name.
        if (!afterDot && keyword == Keyword::Rem) {
          at = LineBreakFrom(at);
          continue;
        }
        kind = TokenKind::Word;
        word = keyword;
        structural = keyword == Keyword::Then || keyword == Keyword::Else;
        break;
      }
      case CharClass::LineBreak:
        ++at;
        if (c == '\r' && at < size && data[at] == '\n') {
          ++at;
        }
        kind = TokenKind::LineEnd;
        break;
      case CharClass::Apostrophe:
        at = LineBreakFrom(at);
        continue;
      case CharClass::Quote: {
        // The literal ends at a quote that is not doubled, or unclosed at its line's end.
        const std::size_t lineBreak = LineBreakFrom(at);
        ++at;
        while (true) {
          const void* quote = std::memchr(data + at, '"', lineBreak - at);
          if (quote == nullptr) {
            at = lineBreak;
            closed = false;
            break;
          }
          at = static_cast<std::size_t>(static_cast<const char*>(quote) - data) + 1;
          if (at == size || data[at] != '"') {
            break;
          }
          doubled = true;
          ++at;
        }
        kind = TokenKind::Text;
        structural = !closed;
        break;
      }
      case CharClass::Digit:
        at = NumberEnd(at, false);
        kind = TokenKind::Number;
        break;
      case CharClass::PairStart: {
        const char next = at + 1 < size ? data[at + 1] : '\0';
        at += IsPair(c, next) ? 2 : 1;
        symbol = SymbolCode({data + begin, at - begin});
        structural = symbol == SymbolCode(":") || symbol == SymbolCode(":=");
        break;
      }
      case CharClass::Ampersand: {
        const char next = at + 2 < size ? Lower(data[at + 1]) : '\0';
        if ((next == 'h' && IsHexDigit(data[at + 2])) ||
            (next == 'o' && IsOctalDigit(data[at + 2]))) {
          at = NumberEnd(at, true);
          kind = TokenKind::Number;
          break;
        }
        ++at;
        symbol = SymbolCode("&");
        break;
      }
      case CharClass::Point:
        if (at + 1 < size && IsDigit(data[at + 1])) {
          at = NumberEnd(at, false);
          kind = TokenKind::Number;
          break;
        }
        ++at;
        symbol = SymbolCode(".");
        point = true;
        break;
      case CharClass::Separator:
        structural = true;
        [[fallthrough]];
      case CharClass::Symbol:
        ++at;
        symbol = static_cast<unsigned char>(c);
        break;
    }
    place = at;
    afterDot = point;
    token = {.Begin = begin,
             .End = at,
             .Kind = kind,
             .Closed = closed,
             .DoubledQuote = doubled,
             .Word = word,
             .Structural = structural,
             .Symbol = symbol};
    return;
  }
}

BasicToken BasicLexer::Next() {
  BasicToken token;
  Scan(source_, token, at_, afterDot_);
  return token;
}

// Each token is stored once, where it is kept: copying a token just stored field by field stalls
// its loads, which cannot take their bytes from the stores before them.
TokenKind BasicLexer::NextLine(TokenLine& line, std::size_t& lineEnd) {
  const std::string_view source = source_;
  std::size_t at = at_;
  bool afterDot = afterDot_;
  std::span<BasicToken> room = line.Room();
  std::size_t used = 0;
  while (true) {
    BasicToken token;
    Scan(source, token, at, afterDot);
    if (token.Kind == TokenKind::LineEnd || token.Kind == TokenKind::End) {
      line.Add(used);
      at_ = at;
      afterDot_ = afterDot;
      lineEnd = token.End;
      return token.Kind;
    }
    if (used == room.size()) [[unlikely]] {
      line.Add(used);
      room = line.Room();
      used = 0;
    }
    room[used++] = token;
  }
}

}  // namespace tarvix::detail
