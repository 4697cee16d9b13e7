/*
 * Finds the first place where UTF-8 or UTF-16 text arriving in pieces is not valid, and turns a
 * byte offset into a line and column. Both classes keep a character cut by the end of a piece in
 * their UTF-8 or UTF-16 carry until the next call. TextCheck reports a sequence left unfinished
 * only at Finish. TextPosition counts characters with the breaks of text_rules.h, so its place
 * agrees with what the decoders produce.
 */
#include "convert/text/text_check.h"

#include "convert/kernels/bulk_kernel.h"
#include "convert/text/cp1252.h"
#include "convert/text/plain_scan.h"
#include "convert/text/text_rules.h"

namespace quorlin {

std::uint64_t TextCheck::Feed(std::string_view bytes) {
  // Once a fault is found, or for Windows-1252, later pieces only move the offset forward.
  if (invalid_ == kValid && encoding_ != TextEncoding::Cp1252 && !bytes.empty()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (encoding_ == TextEncoding::Utf8) {
      invalid_ = FeedUtf8(p, p + bytes.size());
    } else {
      utf16_.Feed(p, p + bytes.size(), [this](char32_t cp, std::uint64_t at) {
        if (IsSurrogate(cp)) invalid_ = at;
        return !IsSurrogate(cp);
      });
    }
  }
  offset_ += bytes.size();
  return invalid_;
}

std::uint64_t TextCheck::Finish() {
  if (invalid_ != kValid) return invalid_;
  // The first byte the carry holds lies this far back from the bytes fed so far.
  const std::uint64_t keptAt = offset_ - utf8_.Length();
  // Each kept byte is unfinished; only the first one's offset is kept.
  utf8_.Flush([&](char32_t, int, std::size_t index) {
    if (invalid_ == kValid) invalid_ = keptAt + index;
  });
  utf16_.Finish([this](char32_t, std::uint64_t at) {
    invalid_ = at;  // a high surrogate before an odd byte, if any
    return false;
  });
  // The odd last byte is the fault only when nothing came before it.
  if (invalid_ == kValid && utf16_.OddByte()) {
    invalid_ = utf16_.OddByteAt();
    oddEnd_ = true;
  }
  return invalid_;
}

std::uint64_t TextCheck::FeedUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char* const start = p;
  if (!utf8_.Empty()) {
    const std::uint64_t keptAt = offset_ - utf8_.Length();
    std::uint64_t bad = kValid;
    // The sequence begun in the previous piece is completed first; a fault in it may lie in bytes
    // of that earlier piece.
    p += utf8_.Resume(p, end, [&](char32_t, int length, std::size_t index) {
      if (length < 0 && bad == kValid) bad = keptAt + index;
    });
    if (bad != kValid) return bad;
  }
  // All but a character cut by the end at once; one sequence at a time only
  // to find where it is not valid.
  const unsigned char* const whole =
      end - UnfinishedUtf8Length(p, static_cast<std::size_t>(end - p));
  bool nonAscii = false;
  // When all whole sequences pass the bulk check, only the cut tail is left for the loop;
  // otherwise the loop walks from p to find the first fault.
  if (detail::ValidUtf8(kernel_, p, whole, nonAscii)) p = whole;
  for (;;) {
    p = plain_scan::SkipAscii(p, end);
    if (p == end) return kValid;
    char32_t cp = 0;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    // The offset of the bad byte counts from the first byte ever fed.
    if (length < 0) return offset_ + static_cast<std::uint64_t>(p - start);
    // A length of 0 means the sequence runs past the end: it is kept for the next Feed or for
    // Finish.
    if (length == 0) {
      utf8_.Keep(p, static_cast<std::size_t>(end - p));
      return kValid;
    }
    p += length;
  }
}

void TextPosition::See(char32_t c) {
  if (text_rules::RuleOf(c) != text_rules::Rule::kBreak) {
    pendingCR_ = false;
    ++column_;
    return;
  }
  // The second character of the pair right after its first adds no line, so CR LF counts as a
  // single break.
  if (c == text_rules::kPairSecond && pendingCR_) {
    pendingCR_ = false;
    return;
  }
  ++line_;
  column_ = 0;
  pendingCR_ = c == text_rules::kPairFirst;
}

void TextPosition::Advance(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  if (IsUtf16(encoding_)) {
    utf16_.Feed(p, end, [this](char32_t c, std::uint64_t) {
      See(c);
      return true;
    });
    return;
  }
  if (encoding_ == TextEncoding::Utf8 && !utf8_.Empty())
    p += utf8_.Resume(p, end, [this](char32_t c, int, std::size_t) { See(c); });
  AdvanceBytes(p, end);
}

void TextPosition::AdvanceBytes(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    const unsigned char* q = plain_scan::SkipPlain(p, end);
    if (q != p) {
      // Each byte of a plain run is one ASCII character and one column.
      column_ += static_cast<std::uint64_t>(q - p);
      pendingCR_ = false;
      p = q;
      if (p == end) break;
    }
    // In Windows-1252 every byte is one character; an ASCII byte with a rule goes through See for
    // its break.
    if (*p < 0x80 || encoding_ == TextEncoding::Cp1252) {
      See(Cp1252ToUnicode(*p++));
      continue;
    }
    char32_t cp = *p;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length == 0) {
      utf8_.Keep(p, static_cast<std::size_t>(end - p));
      break;
    }
    // A byte of no valid sequence moves one byte and one column, as the decoder reads it.
    See(length < 0 ? char32_t{*p} : cp);
    p += length < 0 ? 1 : length;
  }
}

}  // namespace quorlin
