#include "convert/text/pane_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

// U+FDD0 and U+FDD1: Qt's document marks frames with them, so a pane cannot hold them.
bool IsReserved(char32_t c) { return c == 0xFDD0 || c == 0xFDD1; }

}  // namespace

std::u16string NormalizePaneText(std::u16string_view text, bool* cut) {
  const std::size_t zero = text.find(u'\0');
  if (cut) *cut = zero != std::u16string_view::npos;
  text = text.substr(0, zero);
  std::u16string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      out += u'\n';
      if (i + 1 < size && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      out += u'\n';
    } else if (IsHighSurrogate(c) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
      out += c;
      out += text[++i];
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || IsReserved(c)) {
      out += u'\uFFFD';
    } else {
      out += c;
    }
  }
  return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  const std::size_t start = out.size();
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
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
        break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
      p += 8;
      d += 8;
    }
    if (p == end) break;
#endif
    char32_t c = *p++;
    if (c < 0x80) {
      *d++ = static_cast<char>(c);
      continue;
    }
    if (IsHighSurrogate(c) && p < end && IsLowSurrogate(*p))
      c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
    else if (IsHighSurrogate(c) || IsLowSurrogate(c))
      c = 0xFFFD;
    d = EncodeUtf8(c, d);
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

}  // namespace quorlin
