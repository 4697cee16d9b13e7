#pragma once
// HTML character references back to text, as a browser reads them in the text
// of a page (the HTML standard's character reference state), over UTF-8 text
// that arrives in pieces. Whatever is not a reference is copied byte for byte.
//
//   "caf&eacute; &amp; th&eacute;"  -> "café & thé"
//   "&eacute" "&copy2024"           -> "é" "©2024"   (the legacy names need no ';')
//   "&notin;" "&notit;"             -> "∉" "¬it;"    (the longest name that fits)
//   "&#233;" "&#xE9" "&#XE9;"       -> "é"           (';' optional)
//   "&#128;" "&#150;" "&#129;"      -> "€" "–" U+0081 (128-159 read as Windows-1252)
//   "&#0;" "&#xD800;" "&#x110000;"  -> U+FFFD
//   "&" "&unknown;" "&;" "&#;" "&#x;" "&rarr" "<p>" -> unchanged
//
// A reference cut between two pieces is read whole: the decoder holds at most
// kLongestReferenceName bytes of it (a number keeps only its value, so a run of
// digits of any length costs nothing), whatever the size of the input.
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/decode/named_references.h"

namespace quorlin {

class ReferenceDecoder {
 public:
  // Room the destination needs for a Feed of n bytes or for Finish: the text
  // of a reference is at most 5/4 of its source, the held bytes included.
  static constexpr std::size_t MaxOutput(std::size_t n) { return n + n / 4 + 64; }

  // Decodes the next n bytes into dst (MaxOutput(n) bytes of room); returns
  // the end of what it wrote. Bytes that may still begin a reference are held.
  char* Feed(const char* src, std::size_t n, char* dst);
  // Ends the input: what is held is read as the end of the text.
  char* Finish(char* dst);

 private:
  // Keeps [p, end), the start of a reference that the next piece decides.
  void Hold(const char* p, const char* end);
  // Reads the held reference on with the first bytes of [p, end); returns
  // where the piece goes on.
  const char* ReadHeld(const char* p, const char* end, char*& d);

  char held_[kLongestReferenceName];
  std::size_t heldLength_ = 0;
};

// The whole of `text` decoded.
std::string DecodeReferences(std::string_view text);

}  // namespace quorlin
