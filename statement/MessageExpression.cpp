#include "MessageExpression.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "NumberText.h"
#include "Statement.h"
#include "Windows1252.h"

// Messages can be whole pasted documents, and the time to turn one into an expression is spent
// in two passes over it: one that sizes the output and one that writes it. Both look at sixteen
// bytes at a time, with SSE2 where the processor has it.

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

std::size_t CountTermCharacters(std::string_view text) {
  std::size_t terms = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Counted in byte lanes, four chunks a step, since baseline x86-64 has no popcount; a lane
  // holds at most 255, so the lanes are summed every 63 steps.
  constexpr std::size_t kStep = 4 * kChunk;
  constexpr int kStepsPerSum = 63;
  while (at + kStep <= text.size()) {
    __m128i counts = _mm_setzero_si128();
    for (int n = 0; n < kStepsPerSum && at + kStep <= text.size(); ++n, at += kStep) {
      const char* bytes = text.data() + at;
      const __m128i first = _mm_add_epi8(Matches<kCarriageReturn, kQuote>(Load(bytes)),
                                         Matches<kCarriageReturn, kQuote>(Load(bytes + kChunk)));
      const __m128i second =
          _mm_add_epi8(Matches<kCarriageReturn, kQuote>(Load(bytes + 2 * kChunk)),
                       Matches<kCarriageReturn, kQuote>(Load(bytes + 3 * kChunk)));
      counts = _mm_sub_epi8(counts, _mm_add_epi8(first, second));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    terms += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; at < text.size(); ++at) {
    terms += (text[at] == kCarriageReturn) | (text[at] == kQuote);
  }
  return terms;
}

// The expression's bytes, written through a pointer into room sized up front. Each literal run is
// stored a whole chunk at a time, before it is known where the run ends; the bytes past its end
// are overwritten by what follows or cut off at the end, so the room carries a chunk of slack.
class ExpressionWriter {
 public:
  explicit ExpressionWriter(char* out) : write_(out) {}

  // Takes the chunks that begin before `stop`; sixteen bytes must be readable at each.
  void TakeChunks(const char*& at, const char* stop) {
    while (at < stop) {
      const unsigned mask = SpecialMask(at);
      // The plain chunk is a branch of its own, so that the next load's address does not wait
      // for this chunk's mask.
      if (mask == 0) {
        OpenLiteral();
        std::memcpy(write_, at, kChunk);
        write_ += kChunk;
        at += kChunk;
        continue;
      }
      if (const auto run = static_cast<std::size_t>(std::countr_zero(mask)); run > 0) {
        OpenLiteral();
        std::memcpy(write_, at, kChunk);
        write_ += run;
        at += run;
      }
      // A line feed is dropped without closing the literal, so text around it joins up.
      if (*at == kLineFeed) {
        ++at;
        continue;
      }
      const bool lineBreak = *at == kCarriageReturn && at[1] == kLineFeed;
      WriteTerm(*at == kQuote ? kQuoteTerm : kCarriageReturnTerm);
      at += lineBreak ? 2 : 1;
    }
  }

  char* Finish() {
    if (openQuote_) {
      *write_++ = kQuote;
    }
    return write_;
  }

 private:
  void OpenLiteral() {
    if (openQuote_) {
      return;
    }
    if (afterTerm_) {
      *write_++ = '+';
      afterTerm_ = false;
    }
    *write_++ = kQuote;
    openQuote_ = true;
  }

  void WriteTerm(const CharacterTerm& term) {
    if (openQuote_) {
      *write_++ = kQuote;
      openQuote_ = false;
    }
    std::memcpy(write_, term.bytes.data(), kChunk);
    write_ += term.size;
    afterTerm_ = true;
  }

  char* write_;
  bool openQuote_ = false;
  bool afterTerm_ = false;
};

}  // namespace

namespace detail {

void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter) {
  // A CR or a quote costs at most its term and the closing quote, "+" and opening quote around
  // it; every other byte costs itself, and the expression may add one pair of quotes.
  const std::size_t termCost = std::max(kQuoteTerm.size, kCarriageReturnTerm.size) + 3;
  const std::size_t most = text.size() + termCost * CountTermCharacters(text) + 2;
  const std::size_t start = out.size();
  out.resize(start + most + kChunk + roomAfter);

  ExpressionWriter writer(out.data() + start);
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  if (text.size() >= kChunk) {
    writer.TakeChunks(at, end - kChunk + 1);
  }
  // The last few bytes go through a copy padded with line feeds, which add nothing to an
  // expression, so the same chunk-wise code serves them.
  std::array<char, 2 * kChunk> tail;
  tail.fill(kLineFeed);
  const auto left = static_cast<std::size_t>(end - at);
  std::memcpy(tail.data(), at, left);
  const char* tailAt = tail.data();
  writer.TakeChunks(tailAt, tail.data() + left);

  out.resize(static_cast<std::size_t>(writer.Finish() - out.data()));
}

}  // namespace detail

std::string BuildMessageExpression(std::string_view text) {
  std::string out;
  detail::AppendMessageExpression(out, text);
  return out;
}

}  // namespace tarvix
