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
constexpr char kTab = '\t';
constexpr char kLastControl = 0x1F;
constexpr char kDelete = 0x7F;
// Terms are made for every code below this; only control characters and the quote need one.
constexpr std::size_t kTermCodes = 0x80;
constexpr std::size_t kChunk = 16;

// A chr term together with the quote that closes the literal before it and the "+ quote" that
// opens the next one, padded so that it is stored with one fixed-size copy. Writing every term
// this way keeps the common case free of decisions; where no literal text lies on one side, the
// empty literal is taken back out (see AppendMessageExpression).
struct CharacterTerm {
  std::array<char, 2 * kChunk> bytes{};
  std::size_t size = 0;
};

// Only ASCII characters are ever written as codes, and they are single bytes in UTF-8, so the
// scan can stay byte-wise: UTF-8 lead and continuation bytes never equal one of them.
CharacterTerm MakeTerm(char character) {
  const std::string text =
      std::string{kQuote} + "+chr(" +
      NumberWithSignPlace(*Windows1252Code(static_cast<unsigned char>(character))) + ")+" + kQuote;
  CharacterTerm term;
  std::memcpy(term.bytes.data(), text.data(), text.size());
  term.size = text.size();
  return term;
}

// Indexed by the character's code. Each is stored with one chunk-sized copy, so it fits in one.
const std::array<CharacterTerm, kTermCodes> kTerms = [] {
  std::array<CharacterTerm, kTermCodes> terms;
  for (std::size_t code = 0; code < kTermCodes; ++code) {
    terms[code] = MakeTerm(static_cast<char>(code));
  }
  return terms;
}();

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

  // A quote, DEL or a control character (CR and LF among them). Pasted code must not carry raw
  // control characters, which editors cut off or show as garbage. Tab is one too here, though it
  // stays in the text: leaving it to the chunks that hold special bytes keeps this test short.
  unsigned Specials() const {
    const __m128i controls =
        _mm_cmpeq_epi8(_mm_min_epu8(bytes_, _mm_set1_epi8(kLastControl)), bytes_);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(controls, _mm_or_si128(Equal(kQuote), Equal(kDelete)))));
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
    unsigned mask = 0;
    for (std::size_t i = 0; i < kChunk; ++i) {
      const char c = bytes_[i];
      const bool control = static_cast<unsigned char>(c) <= kLastControl;
      mask |= unsigned{control || c == kQuote || c == kDelete} << i;
    }
    return mask;
  }

 private:
  std::array<char, kChunk> bytes_;
#endif
};

// The state of an expression being written, kept in one local so that the compiler holds every
// field in a register: stores through a char pointer may alias any object in memory, which would
// force each field back to memory after each store.
struct Cursor {
  // Where the next byte goes, and where the room ends.
  char* write;
  char* end;
  // Where the last term ends, and how much to take back if another term follows it there: its
  // "+ quote", or at first the opening quote alone.
  char* termEnd;
  std::size_t takeBack;
};

// The most one chunk writes past its start: a term for each byte, and a chunk's copy past that.
constexpr std::size_t kMostPerChunk = kChunk * kChunk + 2 * kChunk;

// Makes room for at least one more chunk of any kind.
[[gnu::always_inline]] inline void GrowBuffer(std::string& out, Cursor& cursor) {
  if (static_cast<std::size_t>(cursor.end - cursor.write) >= kMostPerChunk) {
    return;
  }
  const auto written = cursor.write - out.data();
  const auto termAt = cursor.termEnd - out.data();
  out.resize(2 * out.size());
  cursor.write = out.data() + written;
  cursor.termEnd = out.data() + termAt;
  cursor.end = out.data() + out.size();
}

// Copies chunks without special bytes as they are, up to `stop` or to the first chunk that
// holds one, which is left in `chunk` with its special bytes returned (0 when none was found).
[[gnu::always_inline]] inline unsigned CopyPlainChunks(const char*& at, const char* stop,
                                                       Cursor& cursor, Chunk& chunk) {
  // Plain chunks take as much room as text, so the room is checked once for all of them.
  const char* plainStop = std::min(stop, at + (cursor.end - cursor.write) - kMostPerChunk);
  chunk = Chunk(at);
  unsigned specials = chunk.Specials();
  while (specials == 0) {
    chunk.CopyTo(cursor.write);
    cursor.write += kChunk;
    at += kChunk;
    if (at >= plainStop) {
      return 0;
    }
    chunk = Chunk(at);
    specials = chunk.Specials();
  }
  return specials;
}

// Writes a chunk that holds special bytes. The chunk is copied whole, and then each special byte
// is overwritten by its term (or by nothing) and the rest of the chunk copied again after it.
// Such a chunk costs the same few steps wherever its special bytes lie, which keeps the line ends
// of ordinary text cheap.
[[gnu::always_inline]] inline void WriteSpecialBytes(const Chunk& chunk, const char* at,
                                                     unsigned specials, Cursor& cursor) {
  chunk.CopyTo(cursor.write);
  specials &= ~chunk.Matches(kTab);
  if (specials == 0) {
    cursor.write += kChunk;
    return;
  }
  const unsigned returns = chunk.Matches(kCarriageReturn);
  const unsigned lineFeeds = chunk.Matches(kLineFeed);
  char* write = cursor.write;
  char* termEnd = cursor.termEnd;
  std::size_t takeBack = cursor.takeBack;
  // How many bytes of the chunk `write` stands past.
  unsigned done = 0;
  do {
    const auto position = static_cast<unsigned>(std::countr_zero(specials));
    char* to = write + (position - done);
    const unsigned isReturn = (returns >> position) & 1;
    // Every special byte but LF is written as its term.
    const bool isTerm = ((lineFeeds >> position) & 1) == 0;
    // A CR LF inside the chunk is taken in one step; one split across chunks leaves its LF for
    // the next chunk, where it is dropped alone.
    const unsigned width = 1 + (isReturn & (lineFeeds >> (position + 1)));
    const bool joins = isTerm && to == termEnd;
    to -= joins ? takeBack : 0;
    const CharacterTerm& term = kTerms[static_cast<unsigned char>(at[position])];
    std::memcpy(to, term.bytes.data() + joins, kChunk);
    to += isTerm ? term.size - joins : 0;
    termEnd = isTerm ? to : termEnd;
    takeBack = isTerm ? 2 : takeBack;
    done = position + width;
    std::memcpy(to, at + done, kChunk);
    write = to;
    specials &= ~0u << done;
  } while (specials != 0);
  cursor.write = write + (kChunk - done);
  cursor.termEnd = termEnd;
  cursor.takeBack = takeBack;
}

// Writes the chunks that start before `stop`; two chunks are readable at each of them.
[[gnu::always_inline]] inline void WriteChunks(std::string& out, const char*& from,
                                               const char* stop, Cursor& state) {
  Cursor cursor = state;
  const char* at = from;
  while (at < stop) {
    GrowBuffer(out, cursor);
    Chunk chunk(at);
    const unsigned specials = CopyPlainChunks(at, stop, cursor, chunk);
    if (specials != 0) {
      WriteSpecialBytes(chunk, at, specials, cursor);
      at += kChunk;
    }
  }
  state = cursor;
  from = at;
}

bool IsTermByte(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code <= kLastControl && c != kTab && c != kLineFeed) || c == kQuote || c == kDelete;
}

// A term that opens the expression is written without the "+" before it, for a Basic that reads
// a leading "+" as the start of a numeric expression. Line feeds before it are dropped as always.
void WriteBareLeadingTerm(const char*& at, const char* last, Cursor& cursor) {
  const char* first = at;
  while (first < last && *first == kLineFeed) {
    ++first;
  }
  if (first == last || !IsTermByte(*first)) {
    return;
  }
  const CharacterTerm& term = kTerms[static_cast<unsigned char>(*first)];
  // Over the opening quote, without the term's own quote and "+".
  cursor.write -= 1;
  std::memcpy(cursor.write, term.bytes.data() + 2, term.size - 2);
  cursor.write += term.size - 2;
  cursor.termEnd = cursor.write;
  cursor.takeBack = 2;
  at = first + 1;
}

}  // namespace

namespace detail {

// The expression is the text in quotes, with each control character (but tab and LF), DEL and
// quote replaced by its term and each LF dropped, written a chunk at a time.
//
// A term written right after another term, or first, leaves an empty literal behind it: "+ quote"
// (or the opening quote) is then taken back, so terms join directly. The same is done at the end.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter,
                             LeadingTerm leading) {
  const std::size_t start = out.size();
  // Ordinary text with a line break every few dozen characters fits in the first guess.
  out.resize(start + text.size() + text.size() / 4 + roomAfter + kMostPerChunk + 1);
  Cursor cursor{out.data() + start, out.data() + out.size(), nullptr, 1};
  *cursor.write++ = kQuote;
  cursor.termEnd = cursor.write;

  const char* at = text.data();
  const char* last = text.data() + text.size();
  if (leading == LeadingTerm::Bare) {
    WriteBareLeadingTerm(at, last, cursor);
  }
  if (static_cast<std::size_t>(last - at) >= 2 * kChunk) {
    WriteChunks(out, at, last - 2 * kChunk + 1, cursor);
  }
  // The last bytes go through a copy padded with blanks, which are plain text, so the same steps
  // serve them; what was written for the padding is cut off after.
  std::array<char, 4 * kChunk> tail;
  tail.fill(' ');
  const auto left = static_cast<std::size_t>(last - at);
  std::memcpy(tail.data(), at, left);
  at = tail.data();
  last = tail.data() + left;
  WriteChunks(out, at, last, cursor);
  cursor.write -= at - last;

  if (cursor.write == cursor.termEnd) {
    cursor.write -= cursor.takeBack;
  } else {
    *cursor.write++ = kQuote;
  }
  out.resize(static_cast<std::size_t>(cursor.write - out.data()));
}

}  // namespace detail

}  // namespace tarvix
