#include "convert/text/utf8_count.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "convert/text/plain_scan.h"
#include "convert/text/text_rules.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One sequence at a time, as a lenient decoder reads: the model the others follow.
Utf8Count CountScalar(const unsigned char* p, const unsigned char* end) {
  Utf8Count count;
  for (;;) {
    p = plain_scan::SkipAscii(p, end);
    if (p == end) return count;
    char32_t cp = 0;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length > 0) {
      ++count.multiByte;
      p += length;
    } else {
      ++count.stray;
      ++p;
    }
  }
}

bool MayHoldScalar(const unsigned char* p, const unsigned char* end) {
  for (; end - p >= 2; ++p)
    if (p[0] >= 0xC2 && IsContinuation(p[1])) return true;
  return false;
}

TextScan ScanScalar(const unsigned char* p, const unsigned char* end) {
  const void* zero = std::memchr(p, static_cast<int>(text_rules::kTextEnd), end - p);
  const auto* stop = zero ? static_cast<const unsigned char*>(zero) : end;
  return {static_cast<std::size_t>(stop - p), MayHoldScalar(p, stop)};
}

#if defined(__x86_64__)

// A valid sequence starts wherever its lead is followed by the continuation
// bytes it needs, the second in its lead's range: no valid sequence can start
// inside another, so these starts are exactly those a lenient decoder finds,
// and its stray bytes are the bytes of 128 and above that no sequence covers.
// N starts at a time, in byte counters summed before they can wrap.
template <int N>
struct Vectors;
template <>
struct Vectors<16> {
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  typedef signed char Marks __attribute__((vector_size(16)));  // -1 where true
};
template <int N>
struct Counters {
  using Bytes = typename Vectors<N>::Bytes;
  using Marks = typename Vectors<N>::Marks;
  Marks high{}, two{}, three{}, four{};
  std::uint64_t total[4] = {};

  // N bytes at p, with p[N] to p[N + 2] readable.
  [[gnu::always_inline]] void Add(const unsigned char* p) {
    Bytes v, v1, v2, v3;  // loaded here: a function returning them would change the ABI
    std::memcpy(&v, p, N);
    std::memcpy(&v1, p + 1, N);
    std::memcpy(&v2, p + 2, N);
    std::memcpy(&v3, p + 3, N);
    const Marks c1 = (v1 & 0xC0) == 0x80;
    const Marks c2 = c1 & ((v2 & 0xC0) == 0x80);
    const Marks c3 = c2 & ((v3 & 0xC0) == 0x80);
    // Leads whose second byte has a narrower range: E0 A0-BF, ED 80-9F, F0 90-BF, F4 80-8F.
    const Marks badSecond = ((v == 0xE0) & (v1 < 0xA0)) | ((v == 0xED) & (v1 >= 0xA0)) |
                            ((v == 0xF0) & (v1 < 0x90)) | ((v == 0xF4) & (v1 >= 0x90));
    high -= v >= 0x80;
    two -= (v >= 0xC2) & (v < 0xE0) & c1;
    three -= (v >= 0xE0) & (v < 0xF0) & c2 & ~badSecond;
    four -= (v >= 0xF0) & (v < 0xF5) & c3 & ~badSecond;
  }
  [[gnu::always_inline]] void Flush() {
    const Marks* counters[] = {&high, &two, &three, &four};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < N; ++i) total[k] += static_cast<unsigned char>((*counters[k])[i]);
    high = two = three = four = Marks{};
  }
};

template <int N>
[[gnu::always_inline]] inline Utf8Count CountVectors(const unsigned char* p,
                                                     const unsigned char* end) {
  Counters<N> c;
  int rounds = 0;
  for (; end - p >= N + 3; p += N) {
    c.Add(p);
    if (++rounds == 255) {
      c.Flush();
      rounds = 0;
    }
  }
  // The rest, followed by zero bytes (ASCII: no continuation).
  alignas(64) unsigned char last[2 * N + 8] = {};
  std::memcpy(last, p, static_cast<std::size_t>(end - p));
  c.Add(last);
  c.Add(last + N);
  c.Flush();
  const std::uint64_t* t = c.total;
  return {t[1] + t[2] + t[3], t[0] - 2 * t[1] - 3 * t[2] - 4 * t[3]};
}

// Where two bytes of 128 and above stand side by side, a sequence may start.
// For 64 bytes at p, their zero bytes and their bytes of 128 and above come as
// bit masks; the few side-by-side pairs are looked at one at a time. True
// once the text ends in the block (scan says where).
[[gnu::always_inline]] inline bool ScanBlock(const unsigned char* start, const unsigned char* p,
                                             std::uint64_t zeros, std::uint64_t high,
                                             TextScan& scan) {
  if (zeros != 0) {
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(zeros));
    scan.end = static_cast<std::size_t>(p - start) + at;
    scan.mayHoldMultiByte = scan.mayHoldMultiByte || MayHoldScalar(p, p + at);
    return true;
  }
  std::uint64_t pairs = high & (high >> 1 | std::uint64_t{p[64] >= 0x80} << 63);
  for (; pairs != 0 && !scan.mayHoldMultiByte; pairs &= pairs - 1) {
    const unsigned char* q = p + __builtin_ctzll(pairs);
    scan.mayHoldMultiByte = q[0] >= 0xC2 && IsContinuation(q[1]);
  }
  return false;
}

// The bytes after the last whole block of 64 (and its look at the next byte).
TextScan ScanRest(const unsigned char* start, const unsigned char* p, const unsigned char* end,
                  TextScan scan) {
  const TextScan rest = ScanScalar(p, end);
  return {static_cast<std::size_t>(p - start) + rest.end,
          scan.mayHoldMultiByte || rest.mayHoldMultiByte};
}

TextScan ScanSse2(const unsigned char* const start, const unsigned char* const end) {
  TextScan scan{0, false};
  const unsigned char* p = start;
  for (; end - p >= 65; p += 64) {
    std::uint64_t zeros = 0, high = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const auto shift = static_cast<unsigned>(16 * i);
      zeros |= std::uint64_t{static_cast<unsigned>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())))}
               << shift;
      high |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))} << shift;
    }
    if (ScanBlock(start, p, zeros, high, scan)) return scan;
  }
  return ScanRest(start, p, end, scan);
}

Utf8Count CountSse2(const unsigned char* p, const unsigned char* end) {
  return CountVectors<16>(p, end);
}
#endif

}  // namespace

Utf8Count CountUtf8(std::string_view text, Kernel kernel) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kSse2:
    case Kernel::kAvx2:
    case Kernel::kAvx512:
      return CountSse2(p, end);
#endif
    default:
      return CountScalar(p, end);
  }
}

TextScan ScanText(std::string_view bytes, Kernel kernel) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kSse2:
    case Kernel::kAvx2:
    case Kernel::kAvx512:
      return ScanSse2(p, end);
#endif
    default:
      return ScanScalar(p, end);
  }
}

}  // namespace quorlin
