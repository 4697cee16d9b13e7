#pragma once
// UTF-16 text that arrives in pieces cut anywhere, read character by
// character: the byte of a unit and the high surrogate of a pair cut by the
// end of one piece wait for the next. The one way every reader of UTF-16 in
// pieces carries a character over.
//
//   Utf16Carry carry(true);                  // little-endian
//   carry.Feed(p, end, on)                   on(cp, at) for each character; false stops
//   carry.Finish(on)                         the text ended: a waiting high surrogate alone
//
// A surrogate that is part of no pair comes as itself (U+D800 to U+DFFF); `at`
// is the offset of the character's first byte from the first byte fed.
//   "a\0" "=\xd8" | "\0\xde" (LE, two pieces) -> on('a', 0), on(U+1F600, 2)
//   "\0\xd8" "b\0"                           -> on(U+D800, 0), on('b', 2)
#include <cstddef>
#include <cstdint>

namespace quorlin {

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

class Utf16Carry {
 public:
  explicit Utf16Carry(bool littleEndian) : little_(littleEndian) {}

  // Reads [p, end); returns false when `on` stopped it.
  template <class On>
  bool Feed(const unsigned char* p, const unsigned char* end, On&& on) {
    char32_t unit;
    while (NextUnit(p, end, unit)) {
      const std::uint64_t at = offset_ - 2;
      if (high_ != 0) {
        const char32_t high = high_;
        high_ = 0;
        if (IsLowSurrogate(unit)) {
          if (!on(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), at - 2)) return false;
          continue;
        }
        if (!on(high, at - 2)) return false;
      }
      if (IsHighSurrogate(unit))
        high_ = unit;
      else if (!on(unit, at))
        return false;
    }
    return true;
  }
  // The text ended: a high surrogate still waiting comes alone.
  template <class On>
  void Finish(On&& on) {
    if (high_ == 0) return;
    const char32_t high = high_;
    high_ = 0;
    on(high, offset_ - 2);
  }
  // A lone byte is left: the text so far has an odd number of bytes. It is
  // at OddByteAt().
  bool OddByte() const { return hasByte_; }
  std::uint64_t OddByteAt() const { return offset_; }

 private:
  // The next whole unit, its first byte perhaps kept from the earlier piece;
  // false when [p, end) ends before one (a last lone byte is then kept).
  bool NextUnit(const unsigned char*& p, const unsigned char* end, char32_t& unit) {
    unsigned first, second;
    if (hasByte_) {
      if (p == end) return false;
      first = byte_;
      second = *p++;
      hasByte_ = false;
    } else if (end - p >= 2) {
      first = p[0];
      second = p[1];
      p += 2;
    } else {
      if (p < end) {
        byte_ = *p++;
        hasByte_ = true;
      }
      return false;
    }
    unit = little_ ? (first | second << 8) : (first << 8 | second);
    offset_ += 2;
    return true;
  }

  bool little_;
  bool hasByte_ = false;
  unsigned char byte_ = 0;
  char32_t high_ = 0;         // a high surrogate waiting for its low one
  std::uint64_t offset_ = 0;  // of the first byte not yet in a whole unit
};

}  // namespace quorlin
