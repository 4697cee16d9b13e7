#pragma once
// UTF-16 code units, read from bytes that arrive in pieces.
#include <cstddef>

namespace quorlin {

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Reads the next UTF-16 code unit at p, its first byte perhaps kept from the
// earlier piece (partial, partialLength 0 or 1). False when the piece ends
// before a whole unit; a last lone byte is then kept.
inline bool NextUtf16Unit(const unsigned char*& p, const unsigned char* end, bool little,
                          unsigned char* partial, std::size_t& partialLength, char32_t& unit) {
  unsigned first, second;
  if (partialLength == 1) {
    if (p == end) return false;
    first = partial[0];
    second = *p++;
    partialLength = 0;
  } else if (end - p >= 2) {
    first = p[0];
    second = p[1];
    p += 2;
  } else {
    if (p < end) {
      partial[0] = *p;
      partialLength = 1;
    }
    return false;
  }
  unit = little ? (first | second << 8) : (first << 8 | second);
  return true;
}

}  // namespace quorlin
