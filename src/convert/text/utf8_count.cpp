#include "convert/text/utf8_count.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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
// What follows is compiled three times, for SSE2, AVX2 and AVX-512, each copy
// inlined whole into a function of its own instruction set: nothing here is
// a function of its own that another instruction set's code could call.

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
template <>
struct Vectors<32> {
  typedef unsigned char Bytes __attribute__((vector_size(32)));
  typedef signed char Marks __attribute__((vector_size(32)));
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
// Each instruction set gives, for 64 bytes at p, their zero bytes and their
// bytes of 128 and above as bit masks; the few side-by-side pairs are looked
// at one at a time. True once the text ends in the block (scan says where).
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

[[gnu::target("avx2")]] TextScan ScanAvx2(const unsigned char* const start,
                                          const unsigned char* const end) {
  TextScan scan{0, false};
  const unsigned char* p = start;
  for (; end - p >= 65; p += 64) {
    const auto* v = reinterpret_cast<const __m256i*>(p);
    const __m256i a = _mm256_loadu_si256(v), b = _mm256_loadu_si256(v + 1);
    // Most blocks hold neither a zero byte nor two bytes of 128 and above side
    // by side (both bytes' top bits in a AND the bytes after them): no more.
    const auto* next = reinterpret_cast<const __m256i*>(p + 1);
    const __m256i side = _mm256_or_si256(_mm256_and_si256(a, _mm256_loadu_si256(next)),
                                         _mm256_and_si256(b, _mm256_loadu_si256(next + 1)));
    const __m256i least = _mm256_min_epu8(a, b);
    const __m256i zero = _mm256_setzero_si256();
    const int zeroOrSide = _mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(least, zero), scan.mayHoldMultiByte ? zero : side));
    if (zeroOrSide == 0) continue;
    const auto bits = [](int mask) { return std::uint64_t{static_cast<unsigned>(mask)}; };
    const std::uint64_t zeros = bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero))) |
                                bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero))) << 32;
    const std::uint64_t high = bits(_mm256_movemask_epi8(a)) | bits(_mm256_movemask_epi8(b)) << 32;
    if (ScanBlock(start, p, zeros, high, scan)) return scan;
  }
  return ScanRest(start, p, end, scan);
}

[[gnu::target("avx512f,avx512bw")]] TextScan ScanAvx512(const unsigned char* const start,
                                                        const unsigned char* const end) {
  TextScan scan{0, false};
  const unsigned char* p = start;
  // Four blocks at a time while they hold neither a zero byte nor two bytes
  // of 128 and above side by side (top bits of a byte AND the byte after it).
  for (; end - p >= 257; p += 256) {
    const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 64);
    const __m512i c = _mm512_loadu_si512(p + 128), d = _mm512_loadu_si512(p + 192);
    const __m512i least = _mm512_min_epu8(_mm512_min_epu8(a, b), _mm512_min_epu8(c, d));
    const __m512i side =
        _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(a, _mm512_loadu_si512(p + 1)),
                                        _mm512_and_si512(b, _mm512_loadu_si512(p + 65))),
                        _mm512_or_si512(_mm512_and_si512(c, _mm512_loadu_si512(p + 129)),
                                        _mm512_and_si512(d, _mm512_loadu_si512(p + 193))));
    if (_mm512_testn_epi8_mask(least, least) == 0 &&
        (scan.mayHoldMultiByte || _mm512_movepi8_mask(side) == 0))
      continue;
    for (const unsigned char* q = p; q < p + 256; q += 64) {
      const __m512i v = _mm512_loadu_si512(q);
      if (ScanBlock(start, q, _mm512_testn_epi8_mask(v, v), _mm512_movepi8_mask(v), scan))
        return scan;
    }
  }
  for (; end - p >= 65; p += 64) {
    const __m512i v = _mm512_loadu_si512(p);
    if (ScanBlock(start, p, _mm512_testn_epi8_mask(v, v), _mm512_movepi8_mask(v), scan))
      return scan;
  }
  return ScanRest(start, p, end, scan);
}

Utf8Count CountSse2(const unsigned char* p, const unsigned char* end) {
  return CountVectors<16>(p, end);
}
[[gnu::target("avx2")]] Utf8Count CountAvx2(const unsigned char* p, const unsigned char* end) {
  return CountVectors<32>(p, end);
}
// The same with mask registers: the compiler's generic vectors do poorly at 64 bytes.
[[gnu::target("avx512f,avx512bw,popcnt")]] Utf8Count CountAvx512(const unsigned char* p,
                                                                 const unsigned char* end) {
  std::uint64_t t[4] = {};
  const auto byte = [](int b) { return static_cast<char>(b); };
  alignas(64) unsigned char last[2 * 64 + 8] = {};
  const unsigned char* stop = end;
  for (int part = 0; part < 2; ++part) {
    for (; stop - p >= 67; p += 64) {
      const __m512i v = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 1);
      const __m512i top = _mm512_set1_epi8(byte(0xC0)), cont = _mm512_set1_epi8(byte(0x80));
      const __mmask64 c1 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v1, top), cont);
      const __mmask64 c2 =
          c1 & _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_loadu_si512(p + 2), top), cont);
      const __mmask64 c3 =
          c2 & _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_loadu_si512(p + 3), top), cont);
      const __mmask64 fromC2 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(byte(0xC2)));
      const __mmask64 fromE0 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(byte(0xE0)));
      const __mmask64 fromF0 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(byte(0xF0)));
      const __mmask64 fromF5 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(byte(0xF5)));
      const __mmask64 belowA0 = _mm512_cmplt_epu8_mask(v1, _mm512_set1_epi8(byte(0xA0)));
      const __mmask64 below90 = _mm512_cmplt_epu8_mask(v1, _mm512_set1_epi8(byte(0x90)));
      const __mmask64 badSecond =
          (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(byte(0xE0))) & belowA0) |
          (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(byte(0xED))) & ~belowA0) |
          (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(byte(0xF0))) & below90) |
          (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(byte(0xF4))) & ~below90);
      t[0] += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_movepi8_mask(v)));
      t[1] += static_cast<std::uint64_t>(__builtin_popcountll(fromC2 & ~fromE0 & c1));
      t[2] += static_cast<std::uint64_t>(__builtin_popcountll(fromE0 & ~fromF0 & c2 & ~badSecond));
      t[3] += static_cast<std::uint64_t>(__builtin_popcountll(fromF0 & ~fromF5 & c3 & ~badSecond));
    }
    if (part == 1) break;
    // The rest, followed by zero bytes (ASCII: no continuation), the same way.
    std::memcpy(last, p, static_cast<std::size_t>(stop - p));
    p = last;
    stop = last + sizeof last;
  }
  return {t[1] + t[2] + t[3], t[0] - 2 * t[1] - 3 * t[2] - 4 * t[3]};
}

#endif

}  // namespace

Utf8Count CountUtf8(std::string_view text, Kernel kernel) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kSse2:
      return CountSse2(p, end);
    case Kernel::kAvx2:
      return CountAvx2(p, end);
    case Kernel::kAvx512:
      return CountAvx512(p, end);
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
      return ScanSse2(p, end);
    case Kernel::kAvx2:
      return ScanAvx2(p, end);
    case Kernel::kAvx512:
      return ScanAvx512(p, end);
#endif
    default:
      return ScanScalar(p, end);
  }
}

}  // namespace quorlin
