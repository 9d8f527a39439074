#include "BasicLexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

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

bool IsWordStart(char c) {
  return IsWordPart(c) && !IsDigit(c);
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::string_view kWordSuffixes = "$%!#@";
constexpr std::string_view kNumberSuffixes = "%&!#@";

struct KeywordName {
  std::string_view Name;
  Keyword Code;
};

// By length, so that a word is compared only with the keywords as long as it.
constexpr KeywordName kKeywords[] = {
    {"As", Keyword::As},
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
constexpr auto kNameLength = [](const KeywordName& keyword) { return keyword.Name.size(); };
static_assert(std::ranges::is_sorted(kKeywords, {}, kNameLength));

constexpr std::size_t kLongestKeyword = std::ranges::max(kKeywords, {}, kNameLength).Name.size();

// Where the keywords of each length begin in kKeywords, found once rather than for every word.
constexpr std::array<std::size_t, kLongestKeyword + 2> kLengthStarts = [] {
  std::array<std::size_t, kLongestKeyword + 2> starts{};
  for (std::size_t length = 0; length < starts.size(); ++length) {
    starts[length] = static_cast<std::size_t>(
        std::ranges::lower_bound(kKeywords, length, {}, kNameLength) - std::begin(kKeywords));
  }
  return starts;
}();

Keyword KeywordOf(std::string_view word) {
  if (word.size() > kLongestKeyword) {
    return Keyword::None;
  }
  const auto sameLength = std::span(kKeywords).subspan(
      kLengthStarts[word.size()], kLengthStarts[word.size() + 1] - kLengthStarts[word.size()]);
  for (const KeywordName& keyword : sameLength) {
    if (SameWord(keyword.Name, word)) {
      return keyword.Code;
    }
  }
  return Keyword::None;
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

}  // namespace

std::optional<std::int64_t> NumberValue(std::string_view literal) {
  char suffix = 0;
  if (!literal.empty() && kNumberSuffixes.find(literal.back()) != std::string_view::npos) {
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
    : source_(source), quotes_(source, '"'), lineBreaks_(source) {}

// A `_` with only blanks after it on its line joins the next line to this one.
void BasicLexer::SkipBlanks() {
  while (at_ < source_.size()) {
    // Most tokens follow one blank or none.
    if (!IsBlank(source_[at_]) && source_[at_] != '_') {
      return;
    }
    const char c = source_[at_];
    if (IsBlank(c)) {
      ++at_;
      continue;
    }
    // A `_` that opens a token, rather than ending a name, with nothing after it on its line.
    if (c != '_' || (at_ > 0 && IsWordPart(source_[at_ - 1]))) {
      return;
    }
    std::size_t after = at_ + 1;
    while (after < source_.size() && IsBlank(source_[after])) {
      ++after;
    }
    if (after < source_.size() && !IsLineBreak(source_[after])) {
      return;
    }
    if (after < source_.size() && source_[after] == '\r') {
      ++after;
    }
    if (after < source_.size() && source_[after] == '\n' && source_[after - 1] != '\n') {
      ++after;
    }
    at_ = after;
  }
}

void BasicLexer::SkipToLineEnd() {
  at_ = lineBreaks_.From(at_);
}

void BasicLexer::Take(BasicToken& token, TokenKind kind, std::size_t begin) {
  afterDot_ = false;
  token = {kind, begin, at_, true, false, 0, Keyword::None};
}

BasicToken BasicLexer::Next() {
  BasicToken token;
  Scan(token);
  return token;
}

TokenKind BasicLexer::NextLine(std::vector<BasicToken>& line, std::size_t& lineEnd) {
  while (true) {
    BasicToken& token = line.emplace_back();
    Scan(token);
    if (token.Kind == TokenKind::LineEnd || token.Kind == TokenKind::End) {
      const TokenKind kind = token.Kind;
      lineEnd = token.End;
      line.pop_back();
      return kind;
    }
  }
}

// Tokens are filled in where they are kept, which saves copying each of them once more.
void BasicLexer::Scan(BasicToken& token) {
  while (true) {
    SkipBlanks();
    const std::size_t begin = at_;
    if (at_ >= source_.size()) {
      token = {TokenKind::End, begin, begin, true, false, 0, Keyword::None};
      return;
    }
    const char c = source_[at_];
    if (IsLineBreak(c)) {
      ++at_;
      if (c == '\r' && at_ < source_.size() && source_[at_] == '\n') {
        ++at_;
      }
      Take(token, TokenKind::LineEnd, begin);
      return;
    }
    if (c == '\'') {
      SkipToLineEnd();
      continue;
    }
    if (c == '"') {
      std::size_t at = at_ + 1;
      while (true) {
        const std::size_t quote = quotes_.From(at);
        const std::size_t lineBreak = lineBreaks_.From(at);
        if (lineBreak < quote || quote == source_.size()) {
          at_ = std::min(lineBreak, quote);
          Take(token, TokenKind::Text, begin);
          token.Closed = false;
          return;
        }
        if (quote + 1 < source_.size() && source_[quote + 1] == '"') {
          at = quote + 2;
          continue;
        }
        at_ = quote + 1;
        Take(token, TokenKind::Text, begin);
        token.DoubledQuote = at != begin + 1;
        return;
      }
    }
    if (IsWordStart(c)) {
      while (at_ < source_.size() && IsWordPart(source_[at_])) {
        ++at_;
      }
      if (at_ < source_.size() && kWordSuffixes.find(source_[at_]) != std::string_view::npos) {
        ++at_;
      }
      const Keyword keyword = KeywordOf(source_.substr(begin, at_ - begin));
      // VB wants a `:` before a `Rem` that follows code on its line, but LibreOffice Basic does
      // not, and people write it so; `Rem` is a reserved word in both, so it is never a name.
      if (!afterDot_ && keyword == Keyword::Rem) {
        SkipToLineEnd();
        continue;
      }
      Take(token, TokenKind::Word, begin);
      token.Word = keyword;
      return;
    }
    const bool radix = c == '&' && at_ + 2 < source_.size() &&
                       ((Lower(source_[at_ + 1]) == 'h' && IsHexDigit(source_[at_ + 2])) ||
                        (Lower(source_[at_ + 1]) == 'o' && IsOctalDigit(source_[at_ + 2])));
    if (radix || IsDigit(c) ||
        (c == '.' && at_ + 1 < source_.size() && IsDigit(source_[at_ + 1]))) {
      if (radix) {
        const bool hex = Lower(source_[at_ + 1]) == 'h';
        at_ += 2;
        while (at_ < source_.size() &&
               (hex ? IsHexDigit(source_[at_]) : IsOctalDigit(source_[at_]))) {
          ++at_;
        }
      } else {
        while (at_ < source_.size() && (IsDigit(source_[at_]) || source_[at_] == '.')) {
          ++at_;
        }
      }
      if (at_ < source_.size() && kNumberSuffixes.find(source_[at_]) != std::string_view::npos) {
        ++at_;
      }
      Take(token, TokenKind::Number, begin);
      return;
    }
    const char next = at_ + 1 < source_.size() ? source_[at_ + 1] : '\0';
    const bool pair = IsPair(c, next);
    at_ += pair ? 2 : 1;
    Take(token, TokenKind::Symbol, begin);
    token.Symbol = SymbolCode(source_.substr(begin, at_ - begin));
    afterDot_ = !pair && c == '.';
    return;
  }
}

}  // namespace tarvix::detail
