/*
 * Chooses the encoding of an input from a sample of its first bytes. DecideEncoding tries, in
 * order, a forced encoding, a byte-order mark, UTF-16 recognised by where its zero bytes fall
 * (DetectUtf16), and last the UTF-8 counts of DecideOnCounts. Only that last path can leave the
 * decision unsettled, when the sample is not the whole input. Utf8Tally::Verdict weighs multi-byte
 * characters against stray bytes, allowing for the bytes still to come.
 */
#include "convert/text/encoding_decision.h"

#include "convert/kernels/bulk_kernel.h"
#include "convert/text/text_rules.h"
#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

// Whether every surrogate of the units pairs; a high one at the very end
// counts only when the text ends there.
bool SurrogatesPair(std::string_view units, bool little, bool textEnds) {
  const auto* p = reinterpret_cast<const unsigned char*>(units.data());
  bool paired = true;
  // A surrogate pair reaches the callback as one code point, so `paired` turns false at the first
  // surrogate the carry hands over unpaired.
  const auto see = [&paired](char32_t c, std::uint64_t) {
    paired = !IsSurrogate(c);
    return paired;
  };
  Utf16Carry carry(little);
  carry.Feed(p, p + units.size(), see);
  // Finish runs only when the text really ends here, so a high surrogate cut by the window's end
  // is not taken for a lone one.
  if (paired && textEnds) carry.Finish(see);
  return paired;
}

// Windows-1252 or UTF-8 on the counts of the sample's text.
EncodingDecision DecideOnCounts(const Sample& sample, Kernel kernel) {
  EncodingDecision d;
  const TextScan scan = ScanText(sample.bytes, kernel);
  // Settled when the sample is the whole input, or when the text ends at a zero inside it, since
  // nothing after that end is read.
  d.settled = sample.whole || scan.end < sample.bytes.size();
  std::string_view text = sample.bytes.substr(0, scan.end);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // When more input follows, a UTF-8 sequence cut by the sample's end is left out, so it is not
  // counted as a stray byte.
  if (!d.settled) text.remove_suffix(UnfinishedUtf8Length(p, text.size()));
  // Later passes count only the bytes beyond this many.
  d.tallied = text.size();
  bool nonAscii = false;
  if (detail::ValidUtf8(kernel, p, p + text.size(), nonAscii)) {
    // Valid: at least one multi-byte character when it is not ASCII, no stray byte.
    d.tally = {{nonAscii ? 1u : 0u, 0}, !nonAscii, true};
  } else if (!scan.mayHoldMultiByte) {
    d.tally = {{0, 1}, true, false};  // stray bytes, not counted
  } else {
    d.tally = {CountUtf8(text, kernel), true, true};
  }
  // With no bytes to come, a tally whose two sides are both exact always decides; one with an
  // inexact side may not, and then Windows-1252 is taken.
  d.encoding = d.tally.Verdict().value_or(TextEncoding::Cp1252);  // the counts above decide
  return d;
}

}  // namespace

std::optional<TextEncoding> Utf8Tally::Verdict(std::uint64_t remaining) const {
  // Windows-1252 wins only if multi-byte characters cannot exceed stray bytes even with one more
  // per two remaining bytes; ties go to it. Example: 3 multi-byte, 2 stray, 4 to come gives 3 + 2
  // > 2, so this does not fire.
  if (multiByteExact && low.multiByte + remaining / 2 <= low.stray) return TextEncoding::Cp1252;
  // UTF-8 wins only if multi-byte characters still exceed stray bytes when every remaining byte is
  // stray; with 3, 2 and 4 to come, 3 > 6 fails, so nothing is decided yet.
  if (strayExact && low.multiByte > low.stray + remaining) return TextEncoding::Utf8;
  return std::nullopt;
}

std::optional<TextEncoding> DetectUtf16(const Sample& sample) {
  const std::string_view bytes = sample.bytes.substr(0, kUtf16Window);
  if (bytes.find('\0') == std::string_view::npos) return std::nullopt;
  const bool whole = sample.whole && bytes.size() == sample.bytes.size();
  // The size is the sample's own when it is whole, else the source's when known; an odd total
  // cannot be UTF-16.
  const std::optional<std::uint64_t> size = sample.whole ? sample.bytes.size() : sample.size;
  if (size && *size % 2 != 0) return std::nullopt;
  std::size_t units = 0, zeroAtEven = 0, zeroAtOdd = 0;
  bool zeroUnit = false;
  // Walks whole units, stopping at the first all-zero unit; an odd last byte of the window is not
  // counted.
  for (; 2 * units + 1 < bytes.size(); ++units) {
    const bool even = bytes[2 * units] == 0, odd = bytes[2 * units + 1] == 0;
    if (even && odd) {
      zeroUnit = true;  // the text ends
      break;
    }
    zeroAtEven += even;
    zeroAtOdd += odd;
  }
  for (const bool little : {true, false}) {
    const std::size_t zeros = little ? zeroAtOdd : zeroAtEven;
    const std::size_t others = little ? zeroAtEven : zeroAtOdd;
    // Example: 100 units with 30 zeros at odd offsets and 1 at even pass for little-endian: 30 >=
    // 2, 120 >= 100 and 16 <= 30.
    if (zeros >= 2 && 4 * zeros >= units && 16 * others <= zeros &&
        SurrogatesPair(bytes.substr(0, 2 * units), little, zeroUnit || whole))
      return little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
  }
  return std::nullopt;
}

EncodingDecision DecideEncoding(const Sample& sample, std::optional<TextEncoding> forced,
                                Kernel kernel) {
  const std::string_view b = sample.bytes;
  const bool utf8Mark = b.substr(0, 3) == "\xef\xbb\xbf";
  const bool leMark = b.substr(0, 2) == "\xff\xfe";
  const bool beMark = b.substr(0, 2) == "\xfe\xff";
  // Both tables follow the order of TextEncoding: Cp1252, Utf8, Utf16LE, Utf16BE.
  const std::size_t markOf[] = {0, 3, 2, 2};  // by TextEncoding
  const bool markOfEncoding[] = {false, utf8Mark, leMark, beMark};
  EncodingDecision d;
  if (forced) {
    d.encoding = *forced;
    d.strict = *forced != TextEncoding::Cp1252;
    const auto i = static_cast<std::size_t>(*forced);
    // The mark is skipped only when the sample starts with the forced encoding's own mark; forced
    // UTF-8 over a leading FF FE keeps those bytes as text.
    d.mark = markOfEncoding[i] ? markOf[i] : 0;
    d.utf16Mark = *forced == TextEncoding::Cp1252 && (leMark || beMark);
    return d;
  }
  // FF FE and FE FF cannot both match, and neither can match when the UTF-8 mark does, so at most
  // one of the three holds.
  if (utf8Mark || leMark || beMark) {
    d.encoding = utf8Mark ? TextEncoding::Utf8
                 : leMark ? TextEncoding::Utf16LE
                          : TextEncoding::Utf16BE;
    d.mark = markOf[static_cast<std::size_t>(d.encoding)];
    d.strict = true;
    return d;
  }
  if (const std::optional<TextEncoding> utf16 = DetectUtf16(sample)) {
    d.encoding = *utf16;
    d.strict = true;
    return d;
  }
  return DecideOnCounts(sample, kernel);
}

}  // namespace quorlin
