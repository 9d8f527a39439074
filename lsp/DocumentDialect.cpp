#include "DocumentDialect.h"

#include <algorithm>
#include <vector>

#include "BasicLexer.h"
#include "StyleTables.h"

namespace tarvix::lsp {
namespace {

using detail::BasicLexer;
using detail::BasicToken;
using detail::SameWord;
using detail::TokenKind;

constexpr std::string_view kLibreOfficeHeader = "REM  *****  BASIC  *****";

bool IsStyleConstant(std::string_view word, Dialect dialect) {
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
bool Opens(std::string_view source, const std::vector<BasicToken>& line,
           std::initializer_list<std::string_view> words) {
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

DocumentDialect DetectDialect(std::string_view source, bool stored,
                              std::optional<Dialect> setting) {
  bool vbaSupport = false;
  bool fromVb = false;
  bool mbConstant = false;
  BasicLexer lexer(source);
  std::vector<BasicToken> line;
  std::size_t lineEnd = 0;
  bool first = true;
  while (true) {
    line.clear();
    const TokenKind end = lexer.NextLine(line, lineEnd);
    if (first && !line.empty()) {
      fromVb = Opens(source, line, {"Attribute", "VB_Name"}) || Opens(source, line, {"VERSION"});
      first = false;
    }
    vbaSupport = vbaSupport || Opens(source, line, {"Option", "VBASupport", "1"});
    mbConstant = mbConstant || std::ranges::any_of(line, [&](const BasicToken& token) {
                   return token.Kind == TokenKind::Word &&
                          IsStyleConstant(detail::TokenText(source, token), Dialect::LibreOffice);
                 });
    if (end == TokenKind::End) {
      break;
    }
  }
  std::string_view head = source.substr(0, source.find_first_of("\r\n"));
  head = head.substr(0, head.find_last_not_of(" \t") + 1);
  const bool libreOffice = stored || SameWord(head, kLibreOfficeHeader) || vbaSupport;
  if (setting) {
    return {*setting, vbaSupport};
  }
  if (libreOffice || (mbConstant && !fromVb)) {
    return {Dialect::LibreOffice, vbaSupport};
  }
  return {Dialect::Vb4, false};
}

}  // namespace tarvix::lsp
