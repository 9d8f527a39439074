#include "LineContinuation.h"
#include "StatementWords.h"

#include <algorithm>
#include <deque>

namespace tarvix {
namespace {

constexpr std::string_view kContinuation = " _";
constexpr std::string_view kContinuationIndent = "    ";
constexpr char kQuote = '"';

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the first `count` characters of `text`.
std::size_t BytesOfCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  while (at < text.size() && count > 0) {
    ++at;
    while (at < text.size() && IsContinuationByte(text[at])) {
      ++at;
    }
    --count;
  }
  return at;
}

}  // namespace

std::size_t CharacterCount(std::string_view line) {
  return static_cast<std::size_t>(
      std::ranges::count_if(line, [](char c) { return !IsContinuationByte(c); }));
}

std::vector<std::string_view> CodePieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  bool inLiteral = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const bool opensCall = !inLiteral && line[at] == kQuote && at > start &&
                           (line[at - 1] == '(' || line.substr(0, at).ends_with(kMsgBoxKeyword));
    if (line[at] == kQuote) {
      inLiteral = !inLiteral;
    }
    if (opensCall) {
      pieces.push_back(line.substr(start, at - start));
      start = at;
      continue;
    }
    if (inLiteral || at == start || line[at] == kQuote) {
      continue;
    }
    if (line[at] == '+' || line.substr(at).starts_with(kArgumentSeparator)) {
      pieces.push_back(line.substr(start, at - start));
      start = at;
    }
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

bool CutLiteral(std::string_view piece, std::size_t room, CutPiece& cut) {
  const std::size_t open = piece.find(kQuote);
  if (open == std::string_view::npos) {
    return false;
  }
  const std::size_t close = piece.find(kQuote, open + 1);
  if (close == std::string_view::npos) {
    return false;
  }
  // The first part is the piece up to the literal, some of its characters and a closing quote.
  const std::size_t before = CharacterCount(piece.substr(0, open + 1)) + 1;
  const std::string_view literal = piece.substr(open + 1, close - open - 1);
  if (room <= before || CharacterCount(literal) < 2) {
    return false;
  }
  const std::size_t keep =
      BytesOfCharacters(literal, std::min(room - before, CharacterCount(literal) - 1));
  cut.First = std::string(piece.substr(0, open + 1 + keep)) + kQuote;
  cut.Rest = std::string("+") + kQuote + std::string(piece.substr(open + 1 + keep));
  return true;
}

std::vector<std::string> ContinueLine(std::string_view line, std::size_t maxLine) {
  const std::string indent =
      std::string(line.substr(0, line.find_first_not_of(' '))) + std::string(kContinuationIndent);
  std::deque<std::string> pieces;
  for (std::string_view piece : CodePieces(line)) {
    pieces.emplace_back(piece);
  }
  std::vector<std::string> lines;
  std::string current;
  bool lineStarted = false;
  while (!pieces.empty()) {
    const std::string& piece = pieces.front();
    const std::size_t reserve = pieces.size() == 1 ? 0 : kContinuation.size();
    if (CharacterCount(current) + CharacterCount(piece) + reserve <= maxLine) {
      current += piece;
      pieces.pop_front();
      lineStarted = true;
      continue;
    }
    if (lineStarted) {
      lines.push_back(current + std::string(kContinuation));
      current = indent;
      lineStarted = false;
      continue;
    }
    // Alone on its line and still too long: only a literal can be cut.
    CutPiece cut;
    const std::size_t used = CharacterCount(current) + kContinuation.size();
    if (maxLine > used && CutLiteral(piece, maxLine - used, cut)) {
      current += cut.First;
      pieces.front() = cut.Rest;
    } else {
      current += piece;
      pieces.pop_front();
    }
    lineStarted = true;
  }
  lines.push_back(current);
  return lines;
}

}  // namespace tarvix
