#pragma once
// Where text is not valid in its encoding, and the place of a character in
// it, for the messages: "lettre.txt : UTF-8 invalide à la ligne 2, colonne 5".
//
//   TextCheck(Utf8): Feed("ok\xc3") Feed("\xa9\xff") -> kValid, then 4
//   TextPosition(Utf8): Advance("ab\r\nc\xc3\xa9") -> line 2, column 3
#include <cstdint>
#include <string_view>

#include "convert/kernels/kernel.h"
#include "convert/text/text_codec.h"

namespace quorlin {

// Finds the first place where text arriving in pieces is not valid in its
// encoding (UTF-8: strict, as DecodeUtf8; UTF-16: a lone surrogate, an odd
// last byte). Offsets count from the first byte ever fed. Windows-1252 is
// always valid. The kernel only chooses the speed.
class TextCheck {
 public:
  static constexpr std::uint64_t kValid = ~std::uint64_t{0};

  explicit TextCheck(TextEncoding encoding, Kernel kernel = ActiveKernel())
      : encoding_(encoding), kernel_(kernel), utf16_(encoding == TextEncoding::Utf16LE) {}
  // Checks the next bytes; the offset where the first invalid sequence starts,
  // or kValid. Once it has found one, it stays there.
  std::uint64_t Feed(std::string_view bytes);
  // No more bytes: the offset of a sequence left unfinished, or kValid.
  std::uint64_t Finish();
  // UTF-16: what Finish found is an odd last byte.
  bool OddEnd() const { return oddEnd_; }

 private:
  std::uint64_t FeedUtf8(const unsigned char* p, const unsigned char* end);

  TextEncoding encoding_;
  Kernel kernel_;
  std::uint64_t offset_ = 0;  // of the first byte of the next Feed
  std::uint64_t invalid_ = kValid;
  Utf8Carry utf8_;
  Utf16Carry utf16_;
  bool oddEnd_ = false;
};

// Line and column (both from 1, the column in characters) of the next
// character of text arriving in pieces, with the breaks of text_rules.h. A
// byte of UTF-8 that is part of no valid sequence counts as one character,
// as the decoders read it.
class TextPosition {
 public:
  explicit TextPosition(TextEncoding encoding)
      : encoding_(encoding), utf16_(encoding == TextEncoding::Utf16LE) {}
  void Advance(std::string_view bytes);
  std::uint64_t Line() const { return line_; }
  std::uint64_t Column() const { return column_ + 1; }

 private:
  void See(char32_t c);
  void AdvanceBytes(const unsigned char* p, const unsigned char* end);

  TextEncoding encoding_;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;  // characters of the line before the next one
  bool pendingCR_ = false;
  Utf8Carry utf8_;
  Utf16Carry utf16_;
};

}  // namespace quorlin
