#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvix::detail {

enum class TokenKind {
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

/// A token as a byte span of the source.
struct BasicToken {
  TokenKind Kind = TokenKind::End;
  std::size_t Begin = 0;
  std::size_t End = 0;
  /// False for a string literal that the line ends before its closing quote.
  bool Closed = true;
};

/// Cuts Basic source into tokens, dropping blanks, line continuations and comments.
class BasicLexer {
 public:
  explicit BasicLexer(std::string_view source);

  BasicToken Next();

 private:
  void SkipBlanks();
  void SkipToLineEnd();
  BasicToken Take(TokenKind kind, std::size_t begin);

  std::string_view source_;
  std::size_t at_ = 0;
  // Whether the next token opens a statement, where `Rem` starts a comment.
  bool statementStart_ = true;
};

/// The value of a whole-number literal as Basic types it: `&H` and `&O` literals of up to 16 bits
/// are Integers and wrap negative (`&HFFFF` is -1) unless `&` makes them Longs; nothing for a
/// literal with a fraction or beyond a Long.
std::optional<std::int64_t> NumberValue(std::string_view literal);

/// Whether two words are the same in Basic, which ignores the case of ASCII letters.
bool SameWord(std::string_view a, std::string_view b);

}  // namespace tarvix::detail
