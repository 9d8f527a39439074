#include "MessageExpression.h"

#include <array>
#include <cstddef>
#include <string>

#include "NumberText.h"
#include "Windows1252.h"

namespace tarvix {
namespace {

constexpr char kQuote = '"';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
constexpr unsigned char kLastControl = 0x1F;
constexpr unsigned char kDelete = 0x7F;

// What each byte of the text becomes. Only ASCII characters are ever written as terms, and they
// are single bytes in UTF-8, so the scan can stay byte-wise: UTF-8 lead and continuation bytes
// never equal one of them.
enum class ByteKind : unsigned char { Plain, Term, Dropped };

// A quote, DEL or a control character other than tab is a term: pasted code must not carry raw
// control characters, which editors cut off or show as garbage. A line feed is dropped, since a
// line break reaches us as CR LF and the CR's term stands for it.
constexpr std::array<ByteKind, 256> kKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (unsigned code = 0; code <= kLastControl; ++code) {
    kinds[code] = ByteKind::Term;
  }
  kinds[static_cast<unsigned char>(kTab)] = ByteKind::Plain;
  kinds[static_cast<unsigned char>(kLineFeed)] = ByteKind::Dropped;
  kinds[static_cast<unsigned char>(kQuote)] = ByteKind::Term;
  kinds[kDelete] = ByteKind::Term;
  return kinds;
}();

ByteKind KindOf(char c) {
  return kKinds[static_cast<unsigned char>(c)];
}

// Whether any of the `kBlock` bytes at `at` might not be plain: a control character (a tab counts,
// though it is plain), a quote or DEL. The bytes are tested without a branch between them, which
// lets the compiler test a whole block at once; that keeps the scan of a pasted document a small
// share of a copy's time.
constexpr std::ptrdiff_t kBlock = 16;
bool MayHoldSpecial(const char* at) {
  unsigned char any = 0;
  for (std::ptrdiff_t i = 0; i < kBlock; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    any |= static_cast<unsigned char>((c <= kLastControl) | (c == kQuote) | (c == kDelete));
  }
  return any != 0;
}

// Each term byte's term as it stands between two literals, `"+chr( 13)+"`, by the byte's code.
// After another term it is written without its first quote, and bare without the "+" too; the
// "+ quote" that opens the next literal is taken back when no literal follows.
const std::array<std::string, kDelete + 1> kTerms = [] {
  std::array<std::string, kDelete + 1> terms;
  for (unsigned code = 0; code <= kDelete; ++code) {
    if (KindOf(static_cast<char>(code)) == ByteKind::Term) {
      terms[code] = "\"+chr(" + NumberWithSignPlace(*Windows1252Code(code)) + ")+\"";
    }
  }
  return terms;
}();
constexpr std::size_t kAfterTerm = 1;
constexpr std::size_t kBare = 2;
constexpr std::size_t kNextLiteral = 2;

// The end of the run of plain bytes that starts at `at`.
const char* PlainRunEnd(const char* at, const char* end) {
  while (end - at >= kBlock && !MayHoldSpecial(at)) {
    at += kBlock;
  }
  while (at < end && KindOf(*at) == ByteKind::Plain) {
    ++at;
  }
  return at;
}

}  // namespace

namespace detail {

// The expression is the text in quotes, with each term byte replaced by its chr term and each
// line feed dropped. Runs of plain bytes are appended whole. Terms join their neighbours with
// "+", and a term next to the start, the end or another term gets no empty literal beside it.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter,
                             LeadingTerm leading) {
  // Ordinary text with a line break every few dozen characters fits in this guess.
  out.reserve(out.size() + text.size() + text.size() / 4 + roomAfter + 2);
  enum class Last { Nothing, Literal, Term };
  Last last = Last::Nothing;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* run = at;
    at = PlainRunEnd(at, end);
    if (at != run) {
      if (last == Last::Nothing) {
        out += kQuote;
      }
      out.append(run, static_cast<std::size_t>(at - run));
      last = Last::Literal;
    }
    if (at == end) {
      break;
    }
    if (KindOf(*at) == ByteKind::Term) {
      const std::string& term = kTerms[static_cast<unsigned char>(*at)];
      std::size_t skip = 0;
      if (last == Last::Term) {
        out.resize(out.size() - kNextLiteral);
        skip = kAfterTerm;
      } else if (last == Last::Nothing) {
        // A Basic that reads a leading "+" as the start of a number gets the first term bare.
        skip = leading == LeadingTerm::AfterPlus ? kAfterTerm : kBare;
      }
      out.append(term, skip);
      last = Last::Term;
    }
    ++at;
  }
  // A text of nothing but line feeds leaves no expression at all, as an empty one does.
  if (last == Last::Literal) {
    out += kQuote;
  } else if (last == Last::Term) {
    out.resize(out.size() - kNextLiteral);
  }
}

}  // namespace detail

}  // namespace tarvix
