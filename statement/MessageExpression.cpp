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

// Messages can be whole pasted documents, so the expression is written in one pass over chunks
// of sixteen bytes, with SSE2 where the processor has it.

namespace tarvix {
namespace {

constexpr char kQuote = '"';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::size_t kChunk = 16;

// A chr term together with the quote that closes the literal before it and the "+ quote" that
// opens the next one, padded so that it is stored with one fixed-size copy. Writing every term
// this way keeps the common case free of decisions; where no literal text lies on one side, the
// empty literal is taken back out (see AppendMessageExpression).
struct CharacterTerm {
  std::array<char, 2 * kChunk> bytes{};
  std::size_t size = 0;
};

// Only CR and the double quote are ever written as codes, and both are single bytes in UTF-8,
// so the scan can stay byte-wise: UTF-8 continuation bytes never equal either of them.
CharacterTerm MakeTerm(char character) {
  const std::string text =
      std::string{kQuote} + "+chr(" +
      NumberWithSignPlace(*Windows1252Code(static_cast<unsigned char>(character))) + ")+" + kQuote;
  CharacterTerm term;
  std::memcpy(term.bytes.data(), text.data(), text.size());
  term.size = text.size();
  return term;
}

// Indexed by "is a quote". Each is stored with one chunk-sized copy, so it fits in a chunk.
const std::array<CharacterTerm, 2> kTerms{MakeTerm(kCarriageReturn), MakeTerm(kQuote)};

// Sixteen bytes of text, with bit i of each mask standing for byte i.
class Chunk {
 public:
#if defined(__SSE2__)
  explicit Chunk(const char* at) : bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) {}

  void CopyTo(char* to) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes_);
  }

  unsigned Matches(char character) const {
    return static_cast<unsigned>(_mm_movemask_epi8(Equal(character)));
  }

  // CR, LF or a quote.
  unsigned Specials() const {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(Equal(kCarriageReturn), Equal(kLineFeed)), Equal(kQuote))));
  }

 private:
  __m128i Equal(char character) const {
    return _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(character));
  }

  __m128i bytes_;
#else
  explicit Chunk(const char* at) {
    std::memcpy(bytes_.data(), at, kChunk);
  }

  void CopyTo(char* to) const {
    std::memcpy(to, bytes_.data(), kChunk);
  }

  unsigned Matches(char character) const {
    unsigned mask = 0;
    for (std::size_t i = 0; i < kChunk; ++i) {
      mask |= unsigned{bytes_[i] == character} << i;
    }
    return mask;
  }

  unsigned Specials() const {
    return Matches(kCarriageReturn) | Matches(kLineFeed) | Matches(kQuote);
  }

 private:
  std::array<char, kChunk> bytes_;
#endif
};

}  // namespace

namespace detail {

// The expression is the text in quotes, with each CR and quote replaced by its term and each LF
// dropped. The text is copied a chunk at a time; a chunk holding CR, LF or a quote is copied too,
// and then each of those bytes is overwritten by its term (or by nothing) and the rest of the
// chunk copied again after it. Such a chunk costs the same few steps wherever its special bytes
// lie, which keeps the line ends of ordinary text cheap.
//
// A term written right after another term, or first, leaves an empty literal behind it: "+ quote"
// (or the opening quote) is then taken back, so terms join directly. The same is done at the end.
//
// The expression is written through a pointer into room that grows as needed, with all state in
// locals: stores through a char pointer may alias any member, which would force every pointer
// back to memory after each store.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter) {
  // The most one chunk writes past its start: a term for each byte, and a chunk's copy past that.
  constexpr std::size_t kMostPerChunk = kChunk * kChunk + 2 * kChunk;
  const std::size_t start = out.size();
  // Ordinary text with a line break every few dozen characters fits in the first guess.
  out.resize(start + text.size() + text.size() / 4 + roomAfter + kMostPerChunk + 1);
  char* write = out.data() + start;
  char* end = out.data() + out.size();
  *write++ = kQuote;
  // Where the last term ends, and how much to take back if another term follows it there: its
  // "+ quote", or at first the opening quote alone.
  char* termEnd = write;
  std::size_t takeBack = 1;

  // The last bytes go through a copy padded with NULs, which are plain text, so the same loop
  // serves them; the padding is cut off at the end. In the loop, two chunks are readable at `at`.
  std::array<char, 4 * kChunk> tail{};
  const char* at = text.data();
  const char* last = text.data() + text.size();
  const char* stop = text.size() >= 2 * kChunk ? last - 2 * kChunk + 1 : at;
  for (bool inTail = false;; inTail = true) {
    while (at < stop) {
      if (static_cast<std::size_t>(end - write) < kMostPerChunk) {
        const auto written = write - out.data();
        const auto termAt = termEnd - out.data();
        out.resize(2 * out.size());
        write = out.data() + written;
        termEnd = out.data() + termAt;
        end = out.data() + out.size();
      }
      // Plain chunks take as much room as text, so the room is checked once for all of them.
      const char* plainStop = std::min(stop, at + (end - write) - kMostPerChunk);
      Chunk chunk(at);
      unsigned specials = chunk.Specials();
      while (specials == 0) {
        chunk.CopyTo(write);
        write += kChunk;
        at += kChunk;
        if (at >= plainStop) {
          break;
        }
        chunk = Chunk(at);
        specials = chunk.Specials();
      }
      if (specials == 0) {
        continue;
      }
      const unsigned returns = chunk.Matches(kCarriageReturn);
      const unsigned lineFeeds = chunk.Matches(kLineFeed);
      const unsigned quotes = chunk.Matches(kQuote);
      chunk.CopyTo(write);
      // How many bytes of the chunk `write` stands past.
      unsigned done = 0;
      do {
        const auto position = static_cast<unsigned>(std::countr_zero(specials));
        char* to = write + (position - done);
        const unsigned isReturn = (returns >> position) & 1;
        const unsigned isQuote = (quotes >> position) & 1;
        const bool isTerm = (isReturn | isQuote) != 0;
        // A CR LF inside the chunk is taken in one step; one split across chunks leaves its LF
        // for the next chunk, where it is dropped alone.
        const unsigned width = 1 + (isReturn & (lineFeeds >> (position + 1)));
        const bool joins = isTerm && to == termEnd;
        to -= joins ? takeBack : 0;
        const CharacterTerm& term = kTerms[isQuote];
        std::memcpy(to, term.bytes.data() + joins, kChunk);
        to += isTerm ? term.size - joins : 0;
        termEnd = isTerm ? to : termEnd;
        takeBack = isTerm ? 2 : takeBack;
        done = position + width;
        std::memcpy(to, at + done, kChunk);
        write = to;
        specials &= ~0u << done;
      } while (specials != 0);
      write += kChunk - done;
      at += kChunk;
    }
    if (inTail) {
      break;
    }
    const auto left = static_cast<std::size_t>(last - at);
    std::memcpy(tail.data(), at, left);
    at = tail.data();
    last = tail.data() + left;
    stop = last;
  }
  // Cut off what was written for the padding.
  write -= at - last;
  if (write == termEnd) {
    write -= takeBack;
  } else {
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
