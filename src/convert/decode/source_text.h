#pragma once
// The text the decoder reads, as UTF-8: the pieces of a file in the encoding
// the reader decided, every character kept as it is. Unlike the panes' text,
// line breaks stay as they were written, since decoding touches only
// references. What is not valid is read as InvalidBytes says and counted.
//
//   Cp1252:  "caf\xe9\r"              -> "caf\xc3\xa9\r"
//   Utf16LE: "a\0\x28\x20\n\0"        -> "a\xe2\x80\xa8\n"
//   Utf8:    "d\xc3\xa9j\xe0"         -> "d\xc3\xa9j\xc3\xa0", one byte invalid
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/kernels/kernel.h"
#include "convert/text/text_codec.h"

namespace quorlin {

class SourceTextUtf8 {
 public:
  // `kernel` only chooses the speed of the UTF-8 check.
  explicit SourceTextUtf8(TextEncoding encoding, Kernel kernel = ActiveKernel())
      : encoding_(encoding), kernel_(kernel), utf16_(encoding == TextEncoding::Utf16LE) {}

  // Room the buffer needs for a Feed of n bytes or for Finish.
  static constexpr std::size_t MaxOutput(std::size_t n) { return 3 * n + 16; }

  // The next bytes as UTF-8: the piece itself, or its start, when it is ASCII
  // or valid UTF-8 already; otherwise written into `buffer`. A character cut
  // by the end of the piece waits for the next.
  std::string_view Feed(std::string_view piece, char* buffer);
  // The text is over: a character left cut is read as said above.
  std::string_view Finish(char* buffer);
  const InvalidBytes& Invalid() const { return invalid_; }

 private:
  char* FromUtf8(const unsigned char* p, const unsigned char* end, char* d);
  char* Utf8Character(char32_t cp, int length, std::uint64_t offset, char* d);

  TextEncoding encoding_;
  Kernel kernel_;
  std::uint64_t fed_ = 0;  // bytes fed before the current piece
  Utf8Carry utf8_;
  Utf16Carry utf16_;
  InvalidBytes invalid_;
};

}  // namespace quorlin
