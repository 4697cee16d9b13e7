#pragma once
// One UTF-8 sequence, strictly: no overlong form, no surrogate, nothing above
// U+10FFFF. Shared by every reader of UTF-8 in the engine.
//
//   "\xc3\xa9"       -> 2, U+00E9      "\xf0\x9f\x98\x80" -> 4, U+1F600
//   "\xc3" (alone)   -> 0 (more bytes needed)
//   "\xc0\xaf", "\xed\xa0\x80", "\x80", "\xc3A" -> -1
//
// Text that arrives in pieces cut anywhere carries a sequence cut by the end
// of one piece over to the next with Utf8Carry, and a reader that hands out
// pieces keeps back UnfinishedUtf8Length bytes so that its pieces cut none.
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quorlin {

// Decodes the sequence at s, whose first byte is 128 or above and of which
// `avail` bytes (at least 1) can be read. Returns its length (2 to 4) and sets
// cp; 0 when the bytes there begin a valid sequence that needs more than
// `avail`; -1 when s does not begin a valid sequence. Always inlined: the
// kernels of each instruction set use it, and an out-of-line copy compiled for
// one could be linked for all.
[[gnu::always_inline]] inline int DecodeUtf8(const unsigned char* s, std::size_t avail,
                                             char32_t& cp) {
  const unsigned char lead = s[0];
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= avail) return 0;
    const unsigned char c = s[i];
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  return length;
}

// Appends the UTF-8 form of a code point (below 0x110000) at d; returns the new end.
constexpr char* EncodeUtf8(char32_t cp, char* d) {
  if (cp < 0x80) {
    *d++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *d++ = static_cast<char>(0xC0 | (cp >> 6));
    *d++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *d++ = static_cast<char>(0xE0 | (cp >> 12));
    *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *d++ = static_cast<char>(0xF0 | (cp >> 18));
    *d++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return d;
}

// How many bytes at the end of [p, p + n) begin a sequence that they do not
// complete (0 to 3): what a reader keeps for its next piece.
//   "ab\xc3" -> 1   "a\xf0\x9f\x98" -> 3   "\xc3\xa9" -> 0   "\xe2a" -> 0
inline std::size_t UnfinishedUtf8Length(const unsigned char* p, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = p[n - back];
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = c >= 0xF0 && c <= 0xF4   ? 4
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xC2 && c <= 0xDF ? 2
                                                      : 1;
    return need > back ? back : 0;
  }
  return 0;
}

// The bytes of a sequence cut by the end of one piece, finished with the start
// of the next: the one way every reader of UTF-8 in pieces carries a
// character over.
//   carry.Keep(p, n)                 the piece ended inside a sequence: keep its n bytes
//   used = carry.Resume(p, end, on)  what the kept bytes and the next piece make,
//                                    handed to `on`; returns the bytes of [p, end) used
//   carry.Flush(on)                  the text ended: each kept byte alone
// on(cp, length, index) gets each character: length 2 to 4 for a valid
// sequence, -1 for a byte that is part of none (cp is that byte); index counts
// from the first byte kept.
class Utf8Carry {
 public:
  bool Empty() const { return length_ == 0; }
  std::size_t Length() const { return length_; }
  void Keep(const unsigned char* p, std::size_t n) {
    std::memcpy(bytes_, p, n);
    length_ = n;
  }
  template <class On>
  std::size_t Resume(const unsigned char* p, const unsigned char* end, On&& on) {
    const std::size_t cut = length_;
    unsigned char buffer[8];
    std::memcpy(buffer, bytes_, cut);
    const std::size_t taken = std::min<std::size_t>(4, static_cast<std::size_t>(end - p));
    std::memcpy(buffer + cut, p, taken);
    std::size_t i = 0;
    while (i < cut) {
      char32_t cp = 0;
      const int length = DecodeUtf8(buffer + i, cut + taken - i, cp);
      if (length == 0) {  // still cut: the next piece was short too
        length_ = cut + taken - i;
        std::memcpy(bytes_, buffer + i, length_);
        return taken;
      }
      if (length < 0) {
        on(char32_t{buffer[i]}, -1, i);
        ++i;
      } else {
        on(cp, length, i);
        i += static_cast<std::size_t>(length);
      }
    }
    length_ = 0;
    return i - cut;
  }
  template <class On>
  void Flush(On&& on) {
    const std::size_t n = length_;
    length_ = 0;
    for (std::size_t i = 0; i < n; ++i) on(char32_t{bytes_[i]}, -1, i);
  }

 private:
  unsigned char bytes_[4] = {};
  std::size_t length_ = 0;
};

}  // namespace quorlin
