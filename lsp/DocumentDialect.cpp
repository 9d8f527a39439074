/*
 * Decides which Basic a text is written in from the marks it carries. CountMarks lexes code line
 * by line and counts them; DecideDialect weighs the counts together with the first line, the
 * client's setting and whether the module was stored. DetectDialect does both for a whole text,
 * while a caller that keeps running counts can go straight to DecideDialect. Both CountMarks and
 * NamesStyleConstant look words up in the style tables through IsStyleConstant.
 */
#include "DocumentDialect.h"

#include <algorithm>

#include "BasicLexer.h"
#include "StyleTables.h"
#include "TokenLine.h"

namespace tarvix::lsp {
namespace {

using detail::BasicLexer;
using detail::BasicToken;
using detail::SameWord;
using detail::TokenKind;
using detail::TokenLine;

constexpr std::string_view kLibreOfficeHeader = "REM  *****  BASIC  *****";

bool IsStyleConstant(std::string_view word, Dialect dialect) {
  // A row may have no name in a dialect; the test for empty keeps such a row from matching.
  const auto named = [&](std::string_view name) { return !name.empty() && SameWord(word, name); };
  const auto inRows = [&](std::span<const StyleOption> rows) {
    return std::ranges::any_of(
        rows, [&](const StyleOption& row) { return named(row.Names.In(dialect)); });
  };
  return std::ranges::any_of(IconOptions(),
                             [&](const IconOption& row) { return named(row.Names.In(dialect)); }) ||
         inRows(ButtonSetOptions()) || inRows(DefaultButtonOptions(Dialect::Vb6)) ||
         inRows(ModalityOptions()) || inRows(FlagOptions());
}

// Whether the line's words begin with `words`, the last of which may be a number's text.
bool Opens(std::string_view source, const TokenLine& line,
           std::initializer_list<std::string_view> words) {
  // More tokens may follow the words, but a shorter line never matches. `Option VBASupport 0`
  // fails at the third word.
  if (line.size() < words.size()) {
    return false;
  }
  std::size_t i = 0;
  for (const std::string_view word : words) {
    if (!SameWord(detail::TokenText(source, line[i++]), word)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool NamesStyleConstant(std::string_view code, Dialect dialect) {
  BasicLexer lexer(code);
  for (BasicToken token = lexer.Next(); token.Kind != TokenKind::End; token = lexer.Next()) {
    if (token.Kind == TokenKind::Word && IsStyleConstant(detail::TokenText(code, token), dialect)) {
      return true;
    }
  }
  return false;
}

// Adds field by field; a new mark has to be added here and in the subtraction below, or counts
// kept across edits drift.
DialectMarks& DialectMarks::operator+=(const DialectMarks& more) {
  VbaSupport += more.VbaSupport;
  MbConstants += more.MbConstants;
  return *this;
}

DialectMarks& DialectMarks::operator-=(const DialectMarks& less) {
  VbaSupport -= less.VbaSupport;
  MbConstants -= less.MbConstants;
  return *this;
}

DialectMarks CountMarks(std::string_view code) {
  DialectMarks marks;
  BasicLexer lexer(code);
  TokenLine line;
  std::size_t lineEnd = 0;
  while (true) {
    line.clear();
    const TokenKind end = lexer.NextLine(line, lineEnd);
    // The line is counted before the end is tested, so a last line without a line end still
    // counts.
    marks.VbaSupport += Opens(code, line, {"Option", "VBASupport", "1"}) ? 1 : 0;
    marks.MbConstants += std::ranges::count_if(line, [&](const BasicToken& token) {
      // Every constant of LibreOffice's is named MB_ and more, so most words are passed over
      // without a look at the tables.
      const std::string_view word = detail::TokenText(code, token);
      // Setting bit 0x20 folds the case of an ASCII letter, so "MB_" and "mb_" both reach the
      // table. Each occurrence counts, two on one line as two.
      return token.Kind == TokenKind::Word && word.size() > 3 && (word[0] | 0x20) == 'm' &&
             (word[1] | 0x20) == 'b' && word[2] == '_' &&
             IsStyleConstant(word, Dialect::LibreOffice);
    });
    if (end == TokenKind::End) {
      return marks;
    }
  }
}

DocumentDialect DecideDialect(std::string_view source, const DialectMarks& marks, bool stored,
                              std::optional<Dialect> setting) {
  const bool vbaSupport = marks.VbaSupport > 0;
  // The setting overrides every mark, yet the VBASupport found in the text is still reported with
  // it.
  if (setting) {
    return {*setting, vbaSupport};
  }
  std::string_view head = source.substr(0, source.find_first_of("\r\n"));
  // For a blank first line the search gives npos, and adding 1 wraps it to 0, which leaves the
  // head empty.
  head = head.substr(0, head.find_last_not_of(" \t") + 1);
  BasicLexer lexer(head);
  TokenLine first;
  std::size_t lineEnd = 0;
  lexer.NextLine(first, lineEnd);
  const bool fromVb =
      Opens(head, first, {"Attribute", "VB_Name"}) || Opens(head, first, {"VERSION"});
  // The opening of a VB export outweighs only the MB_ names: a text that begins with `VERSION` and
  // names two of them stays VB, but with `Option VBASupport 1` it is LibreOffice Basic.
  if (stored || SameWord(head, kLibreOfficeHeader) || vbaSupport ||
      (marks.MbConstants > 0 && !fromVb)) {
    return {Dialect::LibreOffice, vbaSupport};
  }
  // VBASupport is certain to be false here, since a text that has it returned above.
  return {Dialect::Vb4, false};
}

DocumentDialect DetectDialect(std::string_view source, bool stored,
                              std::optional<Dialect> setting) {
  return DecideDialect(source, CountMarks(source), stored, setting);
}

}  // namespace tarvix::lsp
