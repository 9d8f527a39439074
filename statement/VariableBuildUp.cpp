#include "VariableBuildUp.h"

#include <algorithm>
#include <cctype>

#include "BasicLexer.h"
#include "TextEvaluator.h"

namespace tarvix::detail {
namespace {

enum class LineKind { Other, Declaration, AnswerDeclaration, Assignment, Addition };

struct BuildUpLine {
  LineKind Kind = LineKind::Other;
  std::string_view Name;
  std::string Value;
};

std::string_view TextOf(std::string_view line, const BasicToken& token) {
  return TokenText(line, token);
}

bool IsWord(std::string_view line, const BasicToken& token, std::string_view word) {
  return token.Kind == TokenKind::Word && SameWord(TextOf(line, token), word);
}

// A line whose last token is a lone `_`, which joins the next line to it.
bool EndsContinued(std::string_view line) {
  const auto last = line.find_last_not_of(" \t");
  if (last == std::string_view::npos || line[last] != '_') {
    return false;
  }
  const char before = last > 0 ? line[last - 1] : ' ';
  const bool namePart = std::isalnum(static_cast<unsigned char>(before)) || before == '_' ||
                        static_cast<unsigned char>(before) >= 0x80;
  return !namePart;
}

BuildUpLine ClassifyLine(std::string_view line) {
  if (EndsContinued(line)) {
    return {};
  }
  BasicLexer lexer(line);
  std::vector<BasicToken> tokens;
  for (BasicToken token = lexer.Next(); token.Kind != TokenKind::End; token = lexer.Next()) {
    // The line was cut at its end, so a line end here is a continuation's that the lexer kept.
    if (token.Kind == TokenKind::LineEnd) {
      return {};
    }
    tokens.push_back(token);
  }
  if (tokens.size() == 4 && IsWord(line, tokens[0], "Dim") && tokens[1].Kind == TokenKind::Word &&
      IsWord(line, tokens[2], "As") && tokens[3].Kind == TokenKind::Word) {
    if (IsWord(line, tokens[3], "String")) {
      return {LineKind::Declaration, TextOf(line, tokens[1]), {}};
    }
    if (IsWord(line, tokens[1], "Answer")) {
      return {LineKind::AnswerDeclaration, {}, {}};
    }
    return {};
  }
  if (tokens.size() < 3 || tokens[0].Kind != TokenKind::Word || !tokens[1].IsSymbol("=")) {
    return {};
  }
  const std::string_view name = TextOf(line, tokens[0]);
  std::span<const BasicToken> value = std::span(tokens).subspan(2);
  LineKind kind = LineKind::Assignment;
  if (value.size() > 2 && value[0].Kind == TokenKind::Word &&
      SameWord(TextOf(line, value[0]), name) &&
      (value[1].IsSymbol("+") || value[1].IsSymbol("&"))) {
    kind = LineKind::Addition;
    value = value.subspan(2);
  }
  // The line breaks are made CR LF once the whole text is built, since a CR at the end of one line
  // and an LF at the start of the next are one line break.
  std::string text;
  if (!TextEvaluator(line, value).Evaluate(TextEvaluator::Breaks::AsWritten, text)) {
    return {};
  }
  return {kind, name, std::move(text)};
}

// The line that ends just before `end`, which is 0 or just after a line end.
std::pair<std::size_t, std::size_t> LineBefore(std::string_view source, std::size_t end) {
  std::size_t lineEnd = end;
  if (lineEnd > 0 && source[lineEnd - 1] == '\n') {
    --lineEnd;
  }
  if (lineEnd > 0 && source[lineEnd - 1] == '\r') {
    --lineEnd;
  }
  const auto brk = source.substr(0, lineEnd).find_last_of("\r\n");
  const std::size_t begin = brk == std::string_view::npos ? 0 : brk + 1;
  return {begin, lineEnd};
}

}  // namespace

VariableBuildUp::VariableBuildUp(std::string_view source, std::size_t lineBegin) {
  std::vector<BuildUpLine> lines;
  std::size_t end = lineBegin;
  while (end > 0) {
    const auto [begin, lineEnd] = LineBefore(source, end);
    const std::string_view line = source.substr(begin, lineEnd - begin);
    BuildUpLine read = ClassifyLine(line);
    if (read.Kind == LineKind::Other) {
      // The line after a continued one is only the end of its statement.
      if (EndsContinued(line) && !lines.empty()) {
        lines.pop_back();
      }
      break;
    }
    lines.push_back(std::move(read));
    end = begin;
  }
  // The lines were gathered from the call upwards.
  std::reverse(lines.begin(), lines.end());
  for (BuildUpLine& line : lines) {
    auto variable = std::ranges::find_if(
        variables_, [&line](const Variable& v) { return SameWord(v.Name, line.Name); });
    switch (line.Kind) {
      case LineKind::Declaration:
        if (variable == variables_.end()) {
          variables_.push_back({std::string(line.Name), {}, false});
        } else {
          *variable = {std::string(line.Name), {}, false};
        }
        break;
      case LineKind::Assignment:
        if (variable != variables_.end()) {
          variable->Value = std::move(line.Value);
          variable->Assigned = true;
        }
        break;
      case LineKind::Addition:
        if (variable != variables_.end() && variable->Assigned) {
          variable->Value += line.Value;
        }
        break;
      case LineKind::AnswerDeclaration:
      case LineKind::Other:
        break;
    }
  }
}

std::optional<std::string> VariableBuildUp::ValueOf(std::string_view name) const {
  const auto variable = std::ranges::find_if(
      variables_, [name](const Variable& v) { return v.Assigned && SameWord(v.Name, name); });
  if (variable == variables_.end()) {
    return std::nullopt;
  }
  return TextEvaluator::WithLineBreaks(variable->Value);
}

}  // namespace tarvix::detail
