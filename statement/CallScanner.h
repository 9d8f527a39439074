#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BasicLexer.h"
#include "CallReader.h"
#include "SourcePlaces.h"
#include "TokenLine.h"
#include "VariableBuildUp.h"

namespace tarvix::detail {

/// Finds the `MsgBox` calls of a source, one logical line at a time, and reads each.
class CallScanner {
 public:
  explicit CallScanner(std::string_view source);

  std::vector<CallOutcome> ReadAll();

 private:
  static constexpr std::size_t kNoFlaw = static_cast<std::size_t>(-1);

  // One argument as it stands between the separators: its value's tokens and where it begins.
  // Without default values, so that the arguments a call lacks are never written: all six were
  // zeroed for each call, by a string instruction that is slow to start.
  struct Argument {
    std::size_t First;
    std::size_t Last;
    std::size_t Offset;
    std::optional<std::size_t> Name;
    // The first token that would not read the same once written back, found as the arguments
    // are split so that their tokens are walked once; reported only after the names are checked.
    std::size_t Flaw;
    // A parenthesis is left open at the argument's end.
    bool Open;

    // Begins the argument at the token `first`, its text at `offset`, field by field: a whole
    // argument made and then copied is loaded before its stores have landed.
    void Begin(std::size_t first, std::size_t offset) {
      First = first;
      Last = first;
      Offset = offset;
      Name.reset();
      Flaw = kNoFlaw;
      Open = false;
    }
  };

  // What the call's words say before its arguments are read.
  struct Shape {
    std::size_t Begin = 0;
    std::size_t End = 0;
    // Where the word `MsgBox` ends.
    std::size_t WordEnd = 0;
    CallForm Form = CallForm::Statement;
    bool Qualified = false;
    std::size_t FirstArgument = 0;
    std::size_t LastArgument = 0;
    // The arguments go on to the statement's end, which the reading of them finds; else they end
    // at the closing parenthesis LastArgument.
    bool ToStatementEnd = false;
  };

  bool NextLine();
  void ReadLine(std::vector<CallOutcome>& calls);
  std::optional<std::size_t> KeywordAt(std::size_t at, bool statementStart) const;
  std::size_t ReadCallAt(std::size_t at, std::size_t keyword, bool statementStart,
                         std::vector<CallOutcome>& calls);
  void ReadArguments(Shape& shape, CallOutcome& outcome);
  void ReadText(const Argument* argument, std::string& text, ArgumentSource& source);
  std::optional<ReadRefusal> ReadStyle(const Argument* argument, ReadCall& call);

  void Refuse(CallOutcome& outcome, SourceSpan span, std::string argument, std::size_t offset,
              std::string reason);
  void Place(CallOutcome& outcome);

  std::size_t StatementEnd(std::size_t from) const;
  std::optional<std::size_t> ClosingParenthesis(std::size_t open) const;
  // Asked of nearly every token, so they are inline.
  static bool EndsStatement(const BasicToken& token) {
    return token.Structural && (token.IsSymbol(":") || token.Is(Keyword::Else));
  }
  bool IsSymbol(std::size_t at, std::string_view symbol) const {
    return at < line_.size() && line_[at].IsSymbol(symbol);
  }
  bool IsKeyword(std::size_t at, Keyword keyword) const {
    return at < line_.size() && line_[at].Is(keyword);
  }
  std::string_view TextOf(const BasicToken& token) const;
  std::string_view SourceOf(std::size_t first, std::size_t last) const;
  std::span<const BasicToken> Tokens(std::size_t first, std::size_t last) const;
  const VariableBuildUp& BuildUp();

  std::string_view source_;
  BasicLexer lexer_;
  TokenLine line_;
  std::size_t lineBegin_ = 0;
  std::size_t nextLineBegin_ = 0;
  bool ended_ = false;
  std::optional<VariableBuildUp> buildUp_;
  SourcePlaces places_;
};

}  // namespace tarvix::detail
