#include "LineContinuation.h"
#include "StatementWords.h"

#include <algorithm>

namespace tarvix {
namespace {

constexpr std::string_view kContinuation = " _";
constexpr std::string_view kContinuationIndent = "    ";
constexpr char kQuote = '"';
constexpr std::string_view kReopening = "+\"";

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

namespace {

// A piece still to be laid out. The rest of a cut literal reopens with `+"`, which the line does
// not hold, so it stays the line's own text behind that reopening; with the literal's bounds and
// length carried along, each cut costs only what it moves onto a line, however long the literal.
struct Piece {
  bool Reopened = false;
  std::string_view Text;
  // With the reopening.
  std::size_t Characters = 0;
  // The literal that may be cut: its first character and its closing quote in `Text`, and its
  // length; none when `LiteralEnd` is npos.
  std::size_t LiteralStart = 0;
  std::size_t LiteralEnd = std::string_view::npos;
  std::size_t LiteralCharacters = 0;
};

Piece WholePiece(std::string_view text) {
  Piece piece{.Text = text, .Characters = CharacterCount(text)};
  const std::size_t open = text.find(kQuote);
  const std::size_t close = open == std::string_view::npos ? open : text.find(kQuote, open + 1);
  if (close != std::string_view::npos) {
    piece.LiteralStart = open + 1;
    piece.LiteralEnd = close;
    piece.LiteralCharacters = CharacterCount(text.substr(open + 1, close - open - 1));
  }
  return piece;
}

void AppendPiece(const Piece& piece, std::string& line, std::size_t& lineCharacters) {
  if (piece.Reopened) {
    line += kReopening;
  }
  line += piece.Text;
  lineCharacters += piece.Characters;
}

// Moves the piece up to its literal and some of the literal's characters onto the line, closed by
// a quote, so that they take `room` characters at most; false when the literal cannot be cut so.
bool CutLiteral(Piece& piece, std::size_t room, std::string& line, std::size_t& lineCharacters) {
  if (piece.LiteralEnd == std::string_view::npos) {
    return false;
  }
  // The piece up to the literal, and the closing quote.
  const std::size_t before =
      (piece.Reopened ? kReopening.size()
                      : CharacterCount(piece.Text.substr(0, piece.LiteralStart))) +
      1;
  if (room <= before || piece.LiteralCharacters < 2) {
    return false;
  }
  const std::size_t kept = std::min(room - before, piece.LiteralCharacters - 1);
  const std::size_t cutAt =
      piece.LiteralStart + BytesOfCharacters(piece.Text.substr(piece.LiteralStart), kept);
  if (piece.Reopened) {
    line += kReopening;
  }
  line += piece.Text.substr(0, cutAt);
  line += kQuote;
  lineCharacters += before + kept;
  piece.Characters = piece.Characters - (before - 1 + kept) + kReopening.size();
  piece.Reopened = true;
  piece.Text.remove_prefix(cutAt);
  piece.LiteralStart = 0;
  piece.LiteralEnd -= cutAt;
  piece.LiteralCharacters -= kept;
  return true;
}

}  // namespace

std::vector<std::string> PackPieces(std::span<const std::string_view> pieces,
                                    const LinePacking& packing, std::size_t maxLine) {
  const std::size_t endingCharacters = CharacterCount(packing.Ending);
  std::vector<std::string> lines;
  std::string line(packing.FirstOpening);
  std::size_t lineCharacters = CharacterCount(line);
  bool lineStarted = false;
  std::size_t next = 0;
  Piece piece = pieces.empty() ? Piece{} : WholePiece(pieces.front());
  const auto takeWhole = [&] {
    AppendPiece(piece, line, lineCharacters);
    if (++next < pieces.size()) {
      piece = WholePiece(pieces[next]);
    }
  };
  while (next < pieces.size()) {
    const std::size_t reserve = next + 1 == pieces.size() ? 0 : endingCharacters;
    if (lineCharacters + piece.Characters + reserve <= maxLine) {
      takeWhole();
      lineStarted = true;
      continue;
    }
    if (lineStarted) {
      line += packing.Ending;
      lines.push_back(std::move(line));
      line = packing.NextOpening;
      lineCharacters = CharacterCount(line);
      lineStarted = false;
      continue;
    }
    // Alone on its line and still too long: only a literal can be cut.
    const std::size_t used = lineCharacters + endingCharacters;
    if (maxLine <= used || !CutLiteral(piece, maxLine - used, line, lineCharacters)) {
      takeWhole();
    }
    lineStarted = true;
  }
  lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> ContinueLine(std::string_view line, std::size_t maxLine) {
  const std::string indent =
      std::string(line.substr(0, line.find_first_not_of(' '))) + std::string(kContinuationIndent);
  return PackPieces(CodePieces(line), {"", indent, kContinuation}, maxLine);
}

}  // namespace tarvix
