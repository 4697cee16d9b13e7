#pragma once
// The scanners that skip plain text, sixteen bytes at a time where the
// processor allows: shared by the decoders, the text checks and the place
// counter of text/.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/text/text_rules.h"

namespace quorlin::plain_scan {

// The first byte from p on (before end) that is 128 or above or an ASCII
// character with a rule (text_rules.h).
inline const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i marked = v;  // the sign bit marks bytes of 128 and above
    for (const unsigned char c : text_rules::kAsciiRuled)
      marked = _mm_or_si128(marked, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < end && *p < 0x80 && text_rules::kAsciiRules[*p] == text_rules::Rule::kKeep) ++p;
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
