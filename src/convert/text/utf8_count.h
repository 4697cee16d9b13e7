#pragma once
// How much of a text reads as UTF-8: its valid characters of two bytes or more,
// and its stray bytes, those that are part of no valid sequence. A lenient
// decoder meets exactly these: every byte that does not begin a valid
// sequence is read alone (as its Windows-1252 character) and the reading goes
// on at the next byte.
//
//   "caf\xc3\xa9"            -> 1 multi-byte, 0 stray
//   "caf\xe9 d\xc3\xa9j\xe0" -> 1 multi-byte, 2 stray
//   "\xe2\x82" (cut short)   -> 0 multi-byte, 2 stray
//
// The reader decides on these counts (text_reader.h). The kernel only chooses
// the instruction set: every kernel gives the same results.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/kernels/kernel.h"

namespace quorlin {

struct Utf8Count {
  std::uint64_t multiByte = 0;
  std::uint64_t stray = 0;
  Utf8Count& operator+=(const Utf8Count& other) {
    multiByte += other.multiByte;
    stray += other.stray;
    return *this;
  }
  bool operator==(const Utf8Count&) const = default;
};

// The counts of `text` taken whole: a sequence cut by its end is stray bytes.
Utf8Count CountUtf8(std::string_view text, Kernel kernel = ActiveKernel());

// One pass over bytes that may hold the end of the text: where it ends (the
// first zero byte, or the size), and whether the text before it may hold a
// multi-byte character. It holds none when no byte from C2 on is followed by
// a continuation byte (80 to BF), and then each of its bytes of 128 and above
// is a stray one. Windows-1252 text seldom has two bytes of 128 and above side
// by side, so this costs about what finding the end alone does.
struct TextScan {
  std::size_t end;
  bool mayHoldMultiByte;
};
TextScan ScanText(std::string_view bytes, Kernel kernel = ActiveKernel());

}  // namespace quorlin
