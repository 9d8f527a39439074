#include "LineContinuation.h"
#include "StatementWords.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarvix {
namespace {

constexpr std::string_view kContinuation = " _";
constexpr std::string_view kContinuationIndent = "    ";
constexpr char kQuote = '"';
constexpr std::string_view kReopening = "+\"";
constexpr std::size_t kNone = std::string_view::npos;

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

// A piece of code still to be laid out, with the one literal in it that may be cut: the first
// that opens and closes in the piece. The rest of a cut literal reopens with `+"`, which the code
// does not hold, so it stays the code's own text behind that reopening; with the literal's bounds
// and length carried along, each cut costs only what it moves onto a line.
struct Piece {
  bool Reopened = false;
  std::string_view Text;
  // Where the piece ends in the code.
  std::size_t End = 0;
  // With the reopening.
  std::size_t Characters = 0;
  // The literal's first character and its closing quote in `Text`, and its length; no literal
  // when `LiteralEnd` is kNone.
  std::size_t LiteralStart = 0;
  std::size_t LiteralEnd = kNone;
  std::size_t LiteralCharacters = 0;
};

// A `+` that ends a text's term (a literal or a `chr( n)`) joins two terms of a text; any other
// `+` stands in a sum of names, such as the style, which reads best on one line.
bool EndsATerm(char before) {
  return before == kQuote || before == ')';
}

// The piece of `code` that starts at `start`: code may be continued before each `+` that joins
// two terms of a text, before each " , " that stands outside quoted literals, and before a
// literal that opens the call's arguments. A whole statement can be megabytes, so one pass finds
// the piece's end, counts its characters and finds its literal.
Piece PieceAt(std::string_view code, std::size_t start) {
  Piece piece;
  std::size_t open = kNone;
  bool inLiteral = false;
  std::size_t at = start;
  for (; at < code.size(); ++at) {
    const char c = code[at];
    if (c == kQuote) {
      if (!inLiteral && at > start &&
          (code[at - 1] == '(' || code.substr(0, at).ends_with(kMsgBoxKeyword))) {
        break;
      }
      inLiteral = !inLiteral;
      if (open == kNone) {
        open = at;
      } else if (piece.LiteralEnd == kNone) {
        piece.LiteralEnd = at - start;
      }
    } else if (!inLiteral && at > start &&
               ((c == '+' && EndsATerm(code[at - 1])) ||
                code.substr(at).starts_with(kArgumentSeparator))) {
      break;
    }
    if (!IsContinuationByte(c)) {
      ++piece.Characters;
      if (open != kNone && at > open && piece.LiteralEnd == kNone) {
        ++piece.LiteralCharacters;
      }
    }
  }
  piece.Text = code.substr(start, at - start);
  piece.End = at;
  if (piece.LiteralEnd != kNone) {
    piece.LiteralStart = open - start + 1;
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
bool CutLiteral(Piece& piece, std::size_t room, std::size_t maxLine, std::string& line,
                std::size_t& lineCharacters) {
  if (piece.LiteralEnd == kNone) {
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
  std::size_t kept = std::min(room - before, piece.LiteralCharacters - 1);
  std::size_t cutAt =
      piece.LiteralStart + BytesOfCharacters(piece.Text.substr(piece.LiteralStart), kept);
  // A word is cut only where no blank lies in the line's last third: then the first part ends
  // after that blank.
  if (piece.Text[cutAt] != ' ') {
    const std::size_t lastThird = maxLine - maxLine / 3;
    const std::size_t opened = lineCharacters + before - 1;
    std::size_t characters = kept;
    for (std::size_t at = cutAt; at > piece.LiteralStart && opened + characters >= lastThird;) {
      --at;
      if (piece.Text[at] == ' ') {
        kept = characters;
        cutAt = at + 1;
        break;
      }
      characters -= IsContinuationByte(piece.Text[at]) ? 0 : 1;
    }
  }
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

// Moves the piece up to the last `+` of its sum of names that leaves `room` characters at most
// onto the line; false when the piece holds a literal or no such `+`.
bool CutSum(Piece& piece, std::size_t room, std::string& line, std::size_t& lineCharacters) {
  if (piece.Reopened || piece.LiteralEnd != kNone) {
    return false;
  }
  std::size_t cutAt = kNone;
  std::size_t cutCharacters = 0;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < piece.Text.size() && characters <= room; ++at) {
    if (at > 0 && piece.Text[at] == '+') {
      cutAt = at;
      cutCharacters = characters;
    }
    characters += IsContinuationByte(piece.Text[at]) ? 0 : 1;
  }
  if (cutAt == kNone) {
    return false;
  }
  line += piece.Text.substr(0, cutAt);
  lineCharacters += cutCharacters;
  piece.Characters -= cutCharacters;
  piece.Text.remove_prefix(cutAt);
  return true;
}

}  // namespace

// Reading a call counts the column of its end, which is most of a long call's bytes
// (bench/CallReaderBench.cpp); sixteen at a time keeps that a small share of reading it.
std::size_t CharacterCount(std::string_view line) {
  std::size_t count = line.size();
  std::size_t at = 0;
#ifdef __SSE2__
  constexpr std::size_t kChunk = sizeof(__m128i);
  // A byte lane counts up to 255 chunks before the lanes are added up.
  constexpr std::size_t kMostChunks = 255;
  // As signed bytes, continuation bytes (0x80 to 0xBF) are the ones below -64 (0xC0).
  const __m128i firstLead = _mm_set1_epi8(-64);
  const __m128i zero = _mm_setzero_si128();
  while (line.size() - at >= kChunk) {
    const std::size_t chunks = std::min((line.size() - at) / kChunk, kMostChunks);
    // Each lane of a comparison is -1 where it holds, so subtracting counts.
    __m128i lanes = zero;
    for (std::size_t i = 0; i < chunks; ++i, at += kChunk) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(bytes, firstLead));
    }
    const __m128i halves = _mm_sad_epu8(lanes, zero);
    count -= static_cast<std::size_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
  }
#endif
  for (; at < line.size(); ++at) {
    count -= IsContinuationByte(line[at]) ? 1 : 0;
  }
  return count;
}

std::vector<std::string> PackCode(std::string_view code, const LinePacking& packing,
                                  std::size_t maxLine) {
  const std::size_t endingCharacters = CharacterCount(packing.Ending);
  std::vector<std::string> lines;
  std::string line(packing.FirstOpening);
  std::size_t lineCharacters = CharacterCount(line);
  bool lineStarted = false;
  Piece piece = PieceAt(code, 0);
  bool packed = false;
  const auto takeWhole = [&] {
    AppendPiece(piece, line, lineCharacters);
    packed = piece.End == code.size();
    piece = PieceAt(code, piece.End);
  };
  while (!packed) {
    const std::size_t reserve = piece.End == code.size() ? 0 : endingCharacters;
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
    if (maxLine <= used || !(CutLiteral(piece, maxLine - used, maxLine, line, lineCharacters) ||
                             CutSum(piece, maxLine - used, line, lineCharacters))) {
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
  return PackCode(line, {"", indent, kContinuation}, maxLine);
}

}  // namespace tarvix
