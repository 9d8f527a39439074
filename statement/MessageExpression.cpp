#include "MessageExpression.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "NumberText.h"
#include "Statement.h"
#include "Windows1252.h"

// Messages can be whole pasted documents, so the expression is written in one pass that looks at
// sixteen bytes at a time, with SSE2 where the processor has it.

namespace tarvix {
namespace {

constexpr char kQuote = '"';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::size_t kChunk = 16;

// A chr term padded to a whole chunk, so that it is stored with one fixed-size copy.
struct CharacterTerm {
  std::array<char, kChunk> bytes{};
  std::size_t size = 0;
};

// Only CR and the double quote are ever written as codes, and both are single bytes in UTF-8,
// so the scan can stay byte-wise: UTF-8 continuation bytes never equal either of them.
CharacterTerm MakeTerm(char character) {
  const std::string text =
      "+chr(" + NumberWithSignPlace(*Windows1252Code(static_cast<unsigned char>(character))) + ")";
  CharacterTerm term;
  std::memcpy(term.bytes.data(), text.data(), text.size());
  term.size = text.size();
  return term;
}

const CharacterTerm kCarriageReturnTerm = MakeTerm(kCarriageReturn);
const CharacterTerm kQuoteTerm = MakeTerm(kQuote);

#if defined(__SSE2__)
__m128i Load(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// 0xFF in each lane whose byte is one of `characters`, 0 elsewhere.
template <char... characters>
__m128i Matches(__m128i chunk) {
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(characters)))), ...);
  return hits;
}
#endif

// Bit i is set where byte i of the chunk is CR, LF or a quote.
unsigned SpecialMask(const char* bytes) {
#if defined(__SSE2__)
  return static_cast<unsigned>(
      _mm_movemask_epi8(Matches<kCarriageReturn, kLineFeed, kQuote>(Load(bytes))));
#else
  unsigned mask = 0;
  for (std::size_t i = 0; i < kChunk; ++i) {
    const char c = bytes[i];
    mask |= unsigned{c == kCarriageReturn || c == kLineFeed || c == kQuote} << i;
  }
  return mask;
#endif
}

}  // namespace

namespace detail {

// The expression is written through a pointer into room that grows as needed, with all state in
// locals: stores through a char pointer may alias any member, which would force every flag and
// pointer back to memory after each byte. Each literal run is stored a whole chunk at a time,
// before it is known where the run ends; the bytes past its end are overwritten by what follows
// or cut off at the end.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter) {
  // The most one step writes past its start: a literal's opening "+" and quote, a chunk of it,
  // the quote that closes it and a term's chunk.
  constexpr std::size_t kMostPerStep = 2 + kChunk + 1 + kChunk;
  const std::size_t start = out.size();
  // Ordinary text with a line break every few dozen characters fits in the first guess.
  out.resize(start + text.size() + text.size() / 4 + roomAfter + kMostPerStep);
  char* write = out.data() + start;
  char* end = out.data() + out.size();
  const auto makeRoom = [&] {
    if (static_cast<std::size_t>(end - write) < kMostPerStep) {
      const auto written = static_cast<std::size_t>(write - out.data());
      out.resize(2 * out.size());
      write = out.data() + written;
      end = out.data() + out.size();
    }
  };
  bool openQuote = false;
  bool afterTerm = false;

  // The last few bytes go through a copy padded with line feeds, which add nothing to an
  // expression, so the same chunk-wise loop serves them: sixteen bytes are readable before `stop`.
  std::array<char, 2 * kChunk> tail;
  const char* at = text.data();
  const char* stop = text.size() >= kChunk ? text.data() + text.size() - kChunk + 1 : at;
  for (bool inTail = false;; inTail = true) {
    while (at < stop) {
      makeRoom();
      unsigned mask = SpecialMask(at);
      if ((mask & 1) == 0) {
        if (!openQuote) {
          if (afterTerm) {
            *write++ = '+';
            afterTerm = false;
          }
          *write++ = kQuote;
          openQuote = true;
        }
        // Plain chunks take as much room as text, so the room is checked once for all of them.
        const char* plainStop = std::min(stop, at + (end - write) - kMostPerStep);
        while (mask == 0) {
          std::memcpy(write, at, kChunk);
          at += kChunk;
          write += kChunk;
          if (at >= plainStop) {
            break;
          }
          mask = SpecialMask(at);
        }
        if (mask == 0) {
          continue;
        }
        const auto run = static_cast<std::size_t>(std::countr_zero(mask));
        std::memcpy(write, at, kChunk);
        write += run;
        at += run;
      }
      // A line feed is dropped without closing the literal, so text around it joins up.
      if (*at == kLineFeed) {
        ++at;
        continue;
      }
      if (openQuote) {
        *write++ = kQuote;
        openQuote = false;
      }
      const CharacterTerm& term = *at == kQuote ? kQuoteTerm : kCarriageReturnTerm;
      std::memcpy(write, term.bytes.data(), kChunk);
      write += term.size;
      afterTerm = true;
      at += *at == kCarriageReturn && at[1] == kLineFeed ? 2 : 1;
    }
    if (inTail) {
      break;
    }
    const auto left = static_cast<std::size_t>(text.data() + text.size() - at);
    tail.fill(kLineFeed);
    std::memcpy(tail.data(), at, left);
    at = tail.data();
    stop = tail.data() + left;
  }
  makeRoom();
  if (openQuote) {
    *write++ = kQuote;
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
}

}  // namespace detail

std::string BuildMessageExpression(std::string_view text) {
  std::string out;
  detail::AppendMessageExpression(out, text);
  return out;
}

}  // namespace tarvix
