#include "convert/decode/reference_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/text/cp1252.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

// Any value above U+10FFFF reads the same, so a number stops growing here.
constexpr std::uint32_t kBeyondUnicode = 0x110000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of names: ASCII letters and digits.
constexpr auto kAlphanumeric = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return table;
}();
bool IsAlphanumeric(char c) { return kAlphanumeric[static_cast<unsigned char>(c)]; }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of a numeric reference: p at its '&', followed by '#'.
struct Number {
  const char* digits;  // after "&#" or "&#x"
  const char* end;     // after the last digit
  bool hex;
  std::uint32_t value;  // at most kBeyondUnicode
};

Number ScanNumber(const char* p, const char* end) {
  Number n{p + 2, p + 2, false, 0};
  if (n.digits < end && (*n.digits == 'x' || *n.digits == 'X')) {
    n.hex = true;
    ++n.digits;
  }
  const std::uint32_t base = n.hex ? 16 : 10;
  const char* q = n.digits;
  for (; q < end; ++q) {
    const int digit = n.hex ? HexValue(*q) : (IsDigit(*q) ? *q - '0' : -1);
    if (digit < 0) break;
    n.value = std::min(n.value * base + static_cast<std::uint32_t>(digit), kBeyondUnicode);
  }
  n.end = q;
  return n;
}

// The character a number stands for: zero, surrogates and values beyond
// Unicode are U+FFFD; 128-159 are read as Windows-1252, as browsers do (its
// five unassigned bytes stay the C1 controls they are).
char32_t NumberCharacter(std::uint32_t value) {
  if (value == 0 || value >= kBeyondUnicode || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F) return Cp1252ToUnicode(static_cast<unsigned char>(value));
  return value;
}

// Copies the text from p up to the next '&' (or end) to d; returns where it
// stopped. Blocks of 16 bytes are stored whole before they are searched, so
// up to 15 bytes beyond what it copies may be written: MaxOutput leaves room.
const char* CopyPlain(const char* p, const char* end, char*& d) {
#if defined(__SSE2__)
  const __m128i ampersand = _mm_set1_epi8('&');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ampersand)));
    if (found != 0) {
      const int k = __builtin_ctz(found);
      d += k;
      return p + k;
    }
    p += 16;
    d += 16;
  }
#endif
  const auto* amp =
      static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
  const char* const stop = amp != nullptr ? amp : end;
  std::memcpy(d, p, static_cast<std::size_t>(stop - p));
  d += stop - p;
  return stop;
}

// The end of the run of letters and digits at p, at most kLongestReferenceName
// long: 16 bytes at a time where they are there, since names are short and
// a loop that ends at an unknown byte costs a misprediction.
const char* NameRunEnd(const char* p, const char* end) {
  const char* const limit = p + std::min<std::size_t>(kLongestReferenceName, end - p);
#if defined(__SSE2__)
  for (; limit - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i small = _mm_or_si128(v, _mm_set1_epi8(0x20));  // a letter as its small one
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(small, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(small, _mm_set1_epi8('z' + 1)));
    const unsigned other =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter))) & 0xFFFF;
    if (other != 0) return p + __builtin_ctz(other);
  }
#endif
  while (p < limit && IsAlphanumeric(*p)) ++p;
  return p;
}

// Copies a reference's text (1 to 6 bytes) by fixed-size moves, not a call.
void CopyShort(std::string_view text, char*& d) {
  const std::size_t n = text.size();
  if (n >= 4) {
    std::memcpy(d, text.data(), 4);
    std::memcpy(d + n - 4, text.data() + n - 4, 4);
  } else {
    d[0] = text[0];
    d[n / 2] = text[n / 2];
    d[n - 1] = text[n - 1];
  }
  d += n;
}

// Reads the reference that p (an '&') may begin and writes its text at d.
// Returns the end of what it read: p + 1 with the '&' copied when there is no
// reference. Returns nullptr, writing nothing, when the reference runs up to
// `end` and the bytes after could change it (never when `last`).
const char* ReadReference(const char* p, const char* end, bool last, char*& d) {
  const char* const run = p + 1;
  if (run < end && *run == '#') {
    const Number n = ScanNumber(p, end);
    if (n.end == end && !last) return nullptr;  // more digits, or a ';', may follow
    if (n.end == n.digits) {                    // "&#" or "&#x" without a digit
      *d++ = '&';
      return run;
    }
    d = EncodeUtf8(NumberCharacter(n.value), d);
    return n.end < end && *n.end == ';' ? n.end + 1 : n.end;
  }
  // A name: the longest one that the text begins with. No name has more than
  // kLongestReferenceName - 1 letters and digits before its ';', so a longer
  // run can only begin with a legacy name.
  const char* q = NameRunEnd(run, end);
  const auto length = static_cast<std::size_t>(q - run);
  if (q == end && length < kLongestReferenceName && !last) return nullptr;
  const NamedReferenceKey key(run, end);
  std::string_view text;
  const char* after = q + 1;
  if (q < end && *q == ';' && length < kLongestReferenceName) text = key.Text(length + 1);
  for (std::size_t k = std::min(length, kLongestLegacyName); text.empty() && k >= 2; --k) {
    text = key.Text(k);
    after = run + k;
  }
  if (text.empty()) {
    *d++ = '&';
    return run;
  }
  CopyShort(text, d);
  return after;
}

}  // namespace

void ReferenceDecoder::Hold(const char* p, const char* end) {
  auto length = static_cast<std::size_t>(end - p);
  if (length > 2 && p[1] == '#') {
    // A number is held as its value: "&#" or "&#x", then its digits without
    // leading zeros, at most those of kBeyondUnicode.
    const Number n = ScanNumber(p, end);
    if (n.end != n.digits) {
      char digits[8];
      int count = 0;
      for (std::uint32_t v = n.value; count == 0 || v != 0; v /= n.hex ? 16 : 10)
        digits[count++] = "0123456789ABCDEF"[v % (n.hex ? 16 : 10)];
      length = static_cast<std::size_t>(n.digits - p);
      std::memcpy(held_, p, length);
      while (count > 0) held_[length++] = digits[--count];
      heldLength_ = length;
      return;
    }
  }
  std::memcpy(held_, p, length);
  heldLength_ = length;
}

const char* ReferenceDecoder::ReadHeld(const char* p, const char* end, char*& d) {
  // Enough of the piece to decide any name (a number may need more: it is
  // then held again, as its value).
  char joined[2 * kLongestReferenceName + 8];
  const std::size_t held = heldLength_;
  const std::size_t taken = std::min(sizeof joined - held, static_cast<std::size_t>(end - p));
  std::memcpy(joined, held_, held);
  std::memcpy(joined + held, p, taken);
  const char* const joinedEnd = joined + held + taken;
  const char* read = ReadReference(joined, joinedEnd, false, d);
  if (read == nullptr) {
    Hold(joined, joinedEnd);
    return p + taken;
  }
  heldLength_ = 0;
  const auto used = static_cast<std::size_t>(read - joined);
  if (used >= held) return p + (used - held);
  // A legacy name matched within the held bytes: the letters and digits after
  // it are text.
  std::memcpy(d, joined + used, held - used);
  d += held - used;
  return p;
}

char* ReferenceDecoder::Feed(const char* src, std::size_t n, char* d) {
  const char* p = src;
  const char* const end = src + n;
  while (heldLength_ != 0 && p < end) p = ReadHeld(p, end, d);
  while (p < end) {
    const char* const amp = CopyPlain(p, end, d);
    if (amp == end) break;
    p = ReadReference(amp, end, false, d);
    if (p == nullptr) {
      Hold(amp, end);
      break;
    }
  }
  return d;
}

char* ReferenceDecoder::Finish(char* d) {
  if (heldLength_ != 0) {
    const char* read = ReadReference(held_, held_ + heldLength_, true, d);
    const auto rest = static_cast<std::size_t>(held_ + heldLength_ - read);
    std::memcpy(d, read, rest);
    d += rest;
    heldLength_ = 0;
  }
  return d;
}

std::string DecodeReferences(std::string_view text) {
  std::string out(ReferenceDecoder::MaxOutput(text.size()), '\0');
  ReferenceDecoder decoder;
  char* d = decoder.Feed(text.data(), text.size(), out.data());
  d = decoder.Finish(d);
  out.resize(static_cast<std::size_t>(d - out.data()));
  return out;
}

}  // namespace quorlin
