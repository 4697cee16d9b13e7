#pragma once
// Where text is not valid in its encoding, and the place of a character in
// it, for the messages: "lettre.txt : UTF-8 invalide à la ligne 2, colonne 5".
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
      : encoding_(encoding), kernel_(kernel) {}
  // Checks the next bytes; the offset where the first invalid sequence starts,
  // or kValid. Once it has found one, it stays there.
  std::uint64_t Feed(std::string_view bytes);
  // No more bytes: the offset of a sequence left unfinished, or kValid.
  std::uint64_t Finish();
  // UTF-8 read so far holds at least one sequence of two bytes or more.
  bool SawMultiByte() const { return sawMultiByte_; }
  // UTF-16: what Finish found is an odd last byte.
  bool OddEnd() const { return oddEnd_; }

 private:
  std::uint64_t FeedUtf8(const unsigned char* p, const unsigned char* end);
  std::uint64_t FeedUtf16(const unsigned char* p, const unsigned char* end);

  TextEncoding encoding_;
  Kernel kernel_;
  std::uint64_t offset_ = 0;  // of the first byte of the next Feed
  std::uint64_t invalid_ = kValid;
  bool sawMultiByte_ = false;
  unsigned char partial_[4] = {};
  std::size_t partialLength_ = 0;
  bool pendingHigh_ = false;  // UTF-16: the last unit was a high surrogate
  bool oddEnd_ = false;
};

// Line and column (both from 1, the column in characters) of the next
// character of valid text arriving in pieces, with the breaks counted as the
// decoders count them.
class TextPosition {
 public:
  explicit TextPosition(TextEncoding encoding) : encoding_(encoding) {}
  void Advance(std::string_view bytes);
  std::uint64_t Line() const { return line_; }
  std::uint64_t Column() const { return column_ + 1; }

 private:
  void NewLine(bool cr) {
    ++line_;
    column_ = 0;
    pendingCR_ = cr;
  }
  TextEncoding encoding_;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;  // characters of the line before the next one
  bool pendingCR_ = false;
  unsigned char last_[2] = {};  // UTF-8: the two bytes before, for U+2028 and U+2029
  bool oddByte_ = false;        // UTF-16: a byte of a unit is still to come
  unsigned char firstByte_ = 0;
};

}  // namespace quorlin
