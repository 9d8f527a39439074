#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvix::detail {

enum class TokenKind : std::uint8_t {
  /// A name or keyword, with its type suffix (`Chr$`).
  Word,
  /// A number literal: decimal, `&H` or `&O`, with its type suffix.
  Number,
  /// A string literal with its quotes.
  Text,
  /// An operator or punctuation: `(`, `,`, `:=`, `:`, `&`, ...
  Symbol,
  /// The end of a line that is not continued.
  LineEnd,
  /// The end of the source.
  End,
};

/// The words that the reader looks for, told apart once by the lexer so that finding them
/// compares a number instead of text.
enum class Keyword : std::uint8_t {
  None,
  MsgBox,
  Vba,
  Then,
  Else,
  As,
  Rem,
  /// `Chr` or `Chr$`.
  Chr,
  /// `ChrW` or `ChrW$`.
  ChrW,
  Or,
  /// A word after which `MsgBox` is a name being declared: `Sub`, `Dim`, `GoTo`, ... (and `As`).
  Declaring,
};

/// A symbol of one or two characters as a number, so that tokens are told apart without
/// comparing text.
constexpr std::uint16_t SymbolCode(std::string_view symbol) {
  const auto first = static_cast<unsigned char>(symbol[0]);
  const auto second = symbol.size() > 1 ? static_cast<unsigned char>(symbol[1]) : 0;
  return static_cast<std::uint16_t>(first | second << 8);
}

class TokenLine;

/// A token as a byte span of the source.
struct BasicToken {
  // The small fields after the offsets, so that a token takes 24 bytes rather than 32.
  std::size_t Begin = 0;
  std::size_t End = 0;
  TokenKind Kind = TokenKind::End;
  /// False for a string literal that the line ends before its closing quote.
  bool Closed = true;
  /// A string literal that holds `""`, which stands for one quote.
  bool DoubledQuote = false;
  /// The word's Keyword; None for the other kinds.
  Keyword Word = Keyword::None;
  /// The token may end a statement, split, group or name a call's arguments, or spoil one: `(`,
  /// `)`, `,`, `:`, `:=`, `Then`, `Else`, or a string literal that is not closed. The reader passes
  /// over any other token at once.
  bool Structural = false;
  /// The symbol's SymbolCode; 0 for the other kinds.
  std::uint16_t Symbol = 0;

  bool IsSymbol(std::string_view symbol) const { return Symbol == SymbolCode(symbol); }
  bool Is(Keyword keyword) const { return Word == keyword; }
};

/// The text of `token` in the source it was read from.
inline std::string_view TokenText(std::string_view source, const BasicToken& token) {
  return {source.data() + token.Begin, token.End - token.Begin};
}

/// Cuts Basic source into tokens, dropping blanks, line continuations and comments.
class BasicLexer {
 public:
  explicit BasicLexer(std::string_view source);

  BasicToken Next();

  /// Appends the tokens up to the next line end to `line`; gives `LineEnd`, or `End` at the
  /// source's end, and where the line end ends in `lineEnd`.
  TokenKind NextLine(TokenLine& line, std::size_t& lineEnd);

 private:
  void Scan(std::string_view source, BasicToken& token, std::size_t& place, bool& afterDot);
  std::size_t ContinuationEnd(std::size_t at) const;
  std::size_t NumberEnd(std::size_t at, bool radix) const;
  std::size_t LineBreakFrom(std::size_t at);

  std::string_view source_;
  std::size_t at_ = 0;
  // Whether the last token was a `.`, after which `Rem` is a member's name.
  bool afterDot_ = false;
  // The first CR and the first LF at or after the place last searched from, or the size.
  std::size_t nextReturn_;
  std::size_t nextFeed_;
};

/// The value of a whole-number literal as Basic types it: `&H` and `&O` literals of up to 16 bits
/// are Integers and wrap negative (`&HFFFF` is -1) unless `&` makes them Longs; nothing for a
/// literal with a fraction or beyond a Long.
std::optional<std::int64_t> NumberValue(std::string_view literal);

/// NumberValue into `value`, false for none, with the literals of one or two decimal digits,
/// nearly all that code holds (the 13 of `Chr(13)`), told inline. The value is not given as an
/// optional, which the compiler passed through the stack and loaded again before its stores had
/// landed.
inline bool QuickNumberValue(std::string_view literal, std::int64_t& value) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (literal.size() == 1 && digit(literal[0])) {
    value = literal[0] - '0';
    return true;
  }
  if (literal.size() == 2 && digit(literal[0]) && digit(literal[1])) {
    value = (literal[0] - '0') * 10 + (literal[1] - '0');
    return true;
  }
  const std::optional<std::int64_t> slow = NumberValue(literal);
  value = slow.value_or(0);
  return slow.has_value();
}

/// Whether two words are the same in Basic, which ignores the case of ASCII letters.
inline bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Setting the bit that tells a lower-case ASCII letter from its capital.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvix::detail
