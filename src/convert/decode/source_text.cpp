/*
 * Turns pieces of input in Windows-1252, UTF-8 or UTF-16 into UTF-8 and records the offset of each
 * invalid byte or lone surrogate in invalid_. Feed returns either the piece itself, when it is
 * usable as it is, or the text written into the caller's buffer. Bytes of a character cut at the
 * end of a piece are kept for the next Feed. fed_ counts the input fed so far, which gives
 * absolute offsets. Feed is called for each piece in order, then Finish once.
 */
#include "convert/decode/source_text.h"

#include <cstring>

#include "convert/kernels/bulk_kernel.h"
#include "convert/text/cp1252.h"
#include "convert/text/plain_scan.h"

namespace quorlin {
namespace {

// What a surrogate that pairs with nothing is read as.
constexpr char32_t kLoneSurrogate = U'\uFFFD';

// ASCII runs are copied whole; each byte of 0x80 or above becomes its Windows-1252 character.
char* FromCp1252(const unsigned char* p, const unsigned char* end, char* d) {
  while (p < end) {
    const unsigned char* q = plain_scan::SkipAscii(p, end);
    std::memcpy(d, p, static_cast<std::size_t>(q - p));
    d += q - p;
    for (p = q; p < end && *p >= 0x80; ++p) d = EncodeUtf8(Cp1252ToUnicode(*p), d);
  }
  return d;
}

}  // namespace

std::string_view SourceTextUtf8::Feed(std::string_view piece, char* buffer) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = p + piece.size();
  std::string_view text = piece;
  if (encoding_ == TextEncoding::Cp1252) {
    // An all-ASCII piece is returned as it is, with no copy.
    if (plain_scan::SkipAscii(p, end) != end)
      text = {buffer, static_cast<std::size_t>(FromCp1252(p, end, buffer) - buffer)};
  } else if (encoding_ == TextEncoding::Utf8) {
    // Valid UTF-8 (the usual case) goes through as it is, checked at the
    // kernel's speed; only text with invalid bytes is copied.
    const std::size_t whole = piece.size() - UnfinishedUtf8Length(p, piece.size());
    bool nonAscii = false;
    // The fast path is only taken when nothing is kept from the previous piece, since kept bytes
    // must be joined to the start of this one.
    if (utf8_.Empty() && detail::ValidUtf8(kernel_, p, p + whole, nonAscii)) {
      utf8_.Keep(p + whole, piece.size() - whole);
      text = piece.substr(0, whole);
    } else {
      // The slow path redoes the whole piece; FromUtf8 keeps any unfinished tail itself.
      text = {buffer, static_cast<std::size_t>(FromUtf8(p, end, buffer) - buffer)};
    }
  } else {
    char* d = buffer;
    utf16_.Feed(p, end, [&](char32_t cp, std::uint64_t at) {
      // A surrogate handed out here pairs with nothing, so its offset is noted and it becomes
      // U+FFFD.
      if (IsSurrogate(cp)) {
        invalid_.Note(at);
        cp = kLoneSurrogate;
      }
      d = EncodeUtf8(cp, d);
      return true;
    });
    text = {buffer, static_cast<std::size_t>(d - buffer)};
  }
  // fed_ moves only after the piece, so offsets inside it are fed_ plus their index.
  fed_ += piece.size();
  return text;
}

// A UTF-8 character: a valid sequence of `length` bytes, or a byte of none
// (length -1), read as its Windows-1252 character.
char* SourceTextUtf8::Utf8Character(char32_t cp, int length, std::uint64_t offset, char* d) {
  if (length > 0) return EncodeUtf8(cp, d);
  // An invalid byte is noted at its offset, then kept as its Windows-1252 character rather than
  // dropped.
  invalid_.Note(offset);
  return EncodeUtf8(Cp1252ToUnicode(static_cast<unsigned char>(cp)), d);
}

char* SourceTextUtf8::FromUtf8(const unsigned char* p, const unsigned char* end, char* d) {
  const unsigned char* const start = p;
  if (!utf8_.Empty()) {
    // The kept bytes end where fed_ stands; for example, fed_ 100 with 2 kept gives 98.
    const std::uint64_t keptAt = fed_ - utf8_.Length();
    // Resume completes the kept character with bytes of this piece and returns how many it took.
    p += utf8_.Resume(p, end, [&](char32_t cp, int length, std::size_t index) {
      d = Utf8Character(cp, length, keptAt + index, d);
    });
  }
  while (p < end) {
    const unsigned char* q = plain_scan::SkipAscii(p, end);
    std::memcpy(d, p, static_cast<std::size_t>(q - p));
    d += q - p;
    if ((p = q) == end) break;
    char32_t cp = 0;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length == 0) {  // cut by the end of the piece
      utf8_.Keep(p, static_cast<std::size_t>(end - p));
      break;
    }
    // For an invalid byte, cp is the byte itself and only one byte is passed, so the next bytes
    // are read again as a new start.
    d = Utf8Character(length < 0 ? *p : cp, length, fed_ + static_cast<std::uint64_t>(p - start),
                      d);
    p += length < 0 ? 1 : length;
  }
  return d;
}

std::string_view SourceTextUtf8::Finish(char* buffer) {
  char* d = buffer;
  const std::uint64_t keptAt = fed_ - utf8_.Length();
  // At the end, each byte of a still unfinished sequence is an invalid byte on its own.
  utf8_.Flush([&](char32_t byte, int, std::size_t index) {
    d = Utf8Character(byte, -1, keptAt + index, d);
  });
  // Whatever the UTF-16 reader still holds at the end is noted and written as U+FFFD.
  utf16_.Finish([&](char32_t, std::uint64_t at) {
    invalid_.Note(at);
    d = EncodeUtf8(kLoneSurrogate, d);
    return true;
  });
  if (utf16_.OddByte()) invalid_.Note(utf16_.OddByteAt());  // a lone last byte: dropped
  return {buffer, static_cast<std::size_t>(d - buffer)};
}

}  // namespace quorlin
