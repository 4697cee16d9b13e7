#pragma once
// The scanners that skip plain text, sixteen bytes at a time where the
// processor allows: shared by the decoders and the text checks of text/.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorlin::plain_scan {

// The first byte from p on (before end) that is 128 or above, CR, LF or NUL.
inline const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    const __m128i marked = _mm_or_si128(_mm_or_si128(breaks, _mm_cmpeq_epi8(v, zero)), v);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked));  // sign bits
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < end && *p < 0x80 && *p != '\r' && *p != '\n' && *p != 0) ++p;
  return p;
}

// The first byte from p on (before end) that is 128 or above.
inline const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  while (end - p >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(a)) |
                      static_cast<unsigned>(_mm_movemask_epi8(b)) << 16;
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
#endif
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080u) != 0) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

}  // namespace quorlin::plain_scan
