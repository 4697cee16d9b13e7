#pragma once
// Bytes -> text, without Qt: the encodings a text file may be in, decoded into
// the text the panes hold (UTF-16, lines joined by one '\n' as QPlainTextEdit's
// blocks) or the text line lists hold (UTF-8, lines joined by CR LF).
// pane_text.h has what comes into a pane, text_check.h the checks and places.
//
// Line breaks, the end of the text and the characters a pane cannot hold
// follow text_rules.h, in every encoding.
//
//   TextDecoder<char16_t>(Cp1252):   "caf\xe9\r\n\x80"          -> u"café\n€"
//   TextDecoder<char>(Utf16LE):      "a\0\n\0\x28\x20" (a, LF, U+2028) -> "a\r\n\r\n"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

enum class TextEncoding { Cp1252, Utf8, Utf16LE, Utf16BE };

// The name the messages give an encoding: "Windows-1252", "UTF-8", "UTF-16".
const char* EncodingName(TextEncoding encoding);

// Decodes text that arrives in pieces into UTF-16 (Unit char16_t: the panes'
// text, breaks as '\n') or UTF-8 (Unit char: line-list text, breaks as CR LF).
// The input is meant to be valid (TextFileReader checks files); what is not is
// still read, leniently: a UTF-8 byte outside a valid sequence as its
// Windows-1252 character, a lone UTF-16 surrogate as U+FFFD, an odd last byte
// of UTF-16 dropped.
template <class Unit>
class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding) : encoding_(encoding) {}

  // Changes the encoding of what follows. Only between pieces, with no
  // sequence cut (after ASCII, which reads the same in Windows-1252 and UTF-8).
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

  // Room the destination needs for a Feed of n bytes or for Finish.
  static constexpr std::size_t MaxOutput(std::size_t n) {
    return (sizeof(Unit) == 1 ? 3 * n : n) + 16;
  }

  // Decodes the next n bytes into dst (MaxOutput(n) units of room); returns
  // the end of what it wrote. Input after a zero character is ignored.
  Unit* Feed(const char* src, std::size_t n, Unit* dst);
  // Ends the input: a sequence left unfinished is read as said above.
  Unit* Finish(Unit* dst);
  // Whether a zero character ended the text.
  bool Ended() const { return ended_; }

 private:
  Unit* FeedBytes(const unsigned char* p, const unsigned char* end, Unit* d);
  Unit* FeedUtf8(const unsigned char* p, const unsigned char* end, Unit* d);
  Unit* FeedUtf16(const unsigned char* p, const unsigned char* end, Unit* d);
  // One character as the rules of text_rules.h say; false once the text has ended.
  bool Put(char32_t cp, Unit*& d);
  void Write(char32_t cp, Unit*& d);

  TextEncoding encoding_;
  bool pendingCR_ = false;  // the last character was a CR: a LF now is its pair
  bool ended_ = false;
  unsigned char partial_[4] = {};  // a UTF-8 sequence or UTF-16 byte cut by the piece's end
  std::size_t partialLength_ = 0;
  char16_t pendingHigh_ = 0;  // UTF-16: a high surrogate waiting for its low one
};

extern template class TextDecoder<char>;
extern template class TextDecoder<char16_t>;

// The whole of `bytes` decoded into line-list text (UTF-8, CR LF).
std::string DecodeText(TextEncoding encoding, std::string_view bytes);

// How many bytes at the end of `bytes` begin a UTF-8 character that is not
// complete (0 to 3).
std::size_t UnfinishedUtf8Length(std::string_view bytes);

// How many bytes `bytes` begins with that are below 128.
std::size_t AsciiPrefixLength(std::string_view bytes);

}  // namespace quorlin
