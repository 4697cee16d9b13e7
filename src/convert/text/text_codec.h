#pragma once
// Bytes -> text, without Qt: the encodings a text file may be in, decoded into
// the text the panes hold (UTF-16, lines joined by one '\n' as QPlainTextEdit's
// blocks) or the text line lists hold (UTF-8, lines joined by CR LF). Line
// breaks, the end of the text and the characters a pane cannot hold follow
// text_rules.h.
//
//   TextDecoder<char16_t>(Cp1252):   "caf\xe9\r\n\x80"          -> u"café\n€"
//   TextDecoder<char>(Utf16LE):      "a\0\n\0\x28\x20" (a, LF, U+2028) -> "a\r\n\r\n"
//   TextDecoder<char>(Utf8):         "\xc3\xa9t\xe9"            -> "ét" "é", one byte invalid
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {

enum class TextEncoding { Cp1252, Utf8, Utf16LE, Utf16BE };

// The name the messages give an encoding: "Windows-1252", "UTF-8", "UTF-16".
const char* EncodingName(TextEncoding encoding);
constexpr bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

// What text held that is not valid in its encoding, read leniently all the
// same: in UTF-8 a byte that is part of no valid sequence (read as its
// Windows-1252 character), in UTF-16 a surrogate that pairs with nothing (read
// as U+FFFD) and a lone last byte (dropped). `first` is the offset of the first
// from the first byte of the text.
struct InvalidBytes {
  std::uint64_t count = 0;
  std::uint64_t first = 0;
  void Note(std::uint64_t at) {
    if (count++ == 0) first = at;
  }
};

// Decodes text that arrives in pieces into UTF-16 (Unit char16_t: the panes'
// text, breaks as '\n') or UTF-8 (Unit char: line-list text, breaks as CR LF).
// Whatever is not valid is still read, as InvalidBytes says, and counted.
template <class Unit>
class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding)
      : encoding_(encoding), utf16_(encoding == TextEncoding::Utf16LE) {}

  // Room the destination needs for a Feed of n bytes or for Finish.
  static constexpr std::size_t MaxOutput(std::size_t n) {
    return (sizeof(Unit) == 1 ? 3 * n : n) + 16;
  }

  // Decodes the next n bytes into dst (MaxOutput(n) units of room); returns
  // the end of what it wrote. Input after the end of the text is ignored.
  Unit* Feed(const char* src, std::size_t n, Unit* dst);
  // Ends the input: a character left unfinished is read as said above.
  Unit* Finish(Unit* dst);
  // Whether the character that ends the text was met.
  bool Ended() const { return ended_; }
  const InvalidBytes& Invalid() const { return invalid_; }

 private:
  Unit* FeedBytes(const unsigned char* p, const unsigned char* end, Unit* d);
  Unit* FeedUtf8(const unsigned char* p, const unsigned char* end, Unit* d);
  Unit* FeedUtf16(const unsigned char* p, const unsigned char* end, Unit* d);
  // One character as the rules say; false once the text has ended.
  bool Put(char32_t cp, Unit*& d);
  void Write(char32_t cp, Unit*& d);
  // A UTF-8 character: a valid sequence of `length` bytes at `at`, or a byte
  // of none (length -1).
  bool Utf8Character(char32_t cp, int length, const unsigned char* at, std::uint64_t offset,
                     Unit*& d);

  TextEncoding encoding_;
  bool pendingCR_ = false;  // the last character was a CR: a LF now is its pair
  bool ended_ = false;
  std::uint64_t fed_ = 0;  // bytes fed before the current piece
  Utf8Carry utf8_;
  Utf16Carry utf16_;
  InvalidBytes invalid_;
};

extern template class TextDecoder<char>;
extern template class TextDecoder<char16_t>;

// The whole of `bytes` decoded into line-list text (UTF-8, CR LF).
std::string DecodeText(TextEncoding encoding, std::string_view bytes);

}  // namespace quorlin
