/*
 * Prepares UTF-16 text coming into a pane under the rules of text_rules.h, and converts pane text
 * to UTF-8, with an SSE2 fast path for ASCII runs. Both functions join surrogate pairs into one
 * code point and read a surrogate that pairs with nothing as U+FFFD.
 */
#include "convert/text/pane_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/text/text_rules.h"
#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {

std::u16string NormalizePaneText(std::u16string_view text, bool* cut) {
  using text_rules::Rule;
  if (cut) *cut = false;
  std::u16string out;
  out.reserve(text.size());
  bool pendingCR = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool pair = IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (IsSurrogate(c)) c = U'\uFFFD';
    switch (text_rules::RuleOf(c)) {
      case Rule::kEnd:
        // Everything from the end character on is dropped.
        if (cut) *cut = true;
        return out;
      case Rule::kBreak:
        // Only the rule's second character is skipped, and only right after its first, so the pair
        // gives one '\n' while any other break gives its own.
        if (c != text_rules::kPairSecond || !pendingCR) out += u'\n';
        pendingCR = c == text_rules::kPairFirst;
        continue;
      case Rule::kReplace:
        c = text_rules::kReplacement;
        break;
      case Rule::kKeep:
        break;
    }
    // Any kept or replaced character ends a pending pair.
    pendingCR = false;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Splits back into two units: 0x1F600 gives D83D then DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  const std::size_t start = out.size();
  // Three bytes per unit is the worst case: a unit below 0x10000 needs at most three, and a pair
  // of two units needs four of the six reserved; the resize at the end trims the rest.
  out.resize(start + text.size() * 3);
  char* d = out.data() + start;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
#if defined(__SSE2__)
    // Eight units below 128 at a time.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - p >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Masks each unit with 0xFF80; only when all eight come out zero is the movemask 0xFFFF, and
      // the block is plain ASCII.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
        break;
      // Narrows the eight units to bytes and stores those eight bytes.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
      p += 8;
      d += 8;
    }
    // Leaves the outer loop when the vector loop consumed everything.
    if (p == end) break;
#endif
    char32_t c = *p++;
    if (c < 0x80) {
      *d++ = static_cast<char>(c);
      continue;
    }
    if (IsHighSurrogate(c) && p < end && IsLowSurrogate(*p))
      c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
    else if (IsSurrogate(c))
      c = 0xFFFD;
    d = EncodeUtf8(c, d);
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

}  // namespace quorlin
