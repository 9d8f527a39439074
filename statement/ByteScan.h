#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarvix::detail {

/// The first place at or after `from` in `text` that holds one of `Bytes`, or the text's size.
/// It looks at sixteen bytes a step where the machine can, for all the bytes at once: the places
/// of refusals and the texts that lines build up ask it for the next CR or LF, where memchr, which
/// looks for one byte alone, would take two searches that then had to remember their answers to
/// stay linear in a text that lacks one of the bytes. The lexer, which walks every literal and
/// comment, does remember them.
template <char... Bytes>
std::size_t FirstOf(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t size = text.size();
#ifdef __SSE2__
  constexpr std::size_t kChunk = sizeof(__m128i);
  while (from + kChunk <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Bytes)))), ...);
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (hits != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(hits));
    }
    from += kChunk;
  }
#endif
  for (; from < size; ++from) {
    const char c = data[from];
    if (((c == Bytes) || ...)) {
      return from;
    }
  }
  return size;
}

/// The next line break, CR or LF, at or after `from`.
inline std::size_t NextLineBreak(std::string_view text, std::size_t from) {
  return FirstOf<'\r', '\n'>(text, from);
}

}  // namespace tarvix::detail
