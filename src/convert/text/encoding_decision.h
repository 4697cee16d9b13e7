#pragma once
// The encoding of a text, decided apart from reading it: first from a sample
// of its first bytes, then, when the sample is not all of the text, weighed
// again on the rest. text_reader.h states the rules and their reasons.
//
//   "\xef\xbb\xbf" "ab"              -> UTF-8, mark of 3, strict
//   "caf\xc3\xa9", all of the text   -> UTF-8, settled
//   "caf\xc3\xa9", more to come      -> UTF-8 for now: the rest may overturn it
//   "L\0e\0t\0t\0r\0e\0"             -> UTF-16 LE, strict
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/kernels/kernel.h"
#include "convert/text/text_codec.h"
#include "convert/text/utf8_count.h"

namespace quorlin {

// UTF-16 without a mark is recognised on at most this much of the sample.
inline constexpr std::size_t kUtf16Window = 64 * 1024;

// The first bytes of an input.
struct Sample {
  std::string_view bytes;
  bool whole = false;                 // all of the input
  std::optional<std::uint64_t> size;  // of the whole input, when known
};

// The counts of a text known so far: lower bounds, each exact or not.
struct Utf8Tally {
  Utf8Count low;
  bool multiByteExact = true;
  bool strayExact = true;

  // A further part of the text, counted exactly.
  void Add(const Utf8Count& count) { low += count; }
  // A further part that holds no multi-byte character, its stray bytes not counted.
  void AddUncounted() { strayExact = false; }
  // UTF-8 or Windows-1252 when these counts already decide; nothing when
  // only an exact count can. With `remaining` bytes still to come, which may
  // hold a multi-byte character for every two bytes, or a stray byte each.
  std::optional<TextEncoding> Verdict(std::uint64_t remaining = 0) const;
};

struct EncodingDecision {
  TextEncoding encoding = TextEncoding::Cp1252;
  std::size_t mark = 0;     // bytes of the byte-order mark, left out of the text
  bool strict = false;      // text that is not valid in the encoding is refused
  bool settled = true;      // false: chosen on the sample's counts, which the rest may overturn
  Utf8Tally tally;          // of the sample's text, when chosen on counts
  std::size_t tallied = 0;  // bytes of the text after the mark that the tally covers
  bool utf16Mark = false;   // starts with a UTF-16 mark, yet Windows-1252 is forced
};

EncodingDecision DecideEncoding(const Sample& sample, std::optional<TextEncoding> forced,
                                Kernel kernel = ActiveKernel());

// UTF-16 without a mark, by the rule of text_reader.h, or nothing.
std::optional<TextEncoding> DetectUtf16(const Sample& sample);

}  // namespace quorlin
