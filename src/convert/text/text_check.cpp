#include "convert/text/text_check.h"

#include <algorithm>
#include <cstring>

#include "convert/kernels/bulk_kernel.h"
#include "convert/text/plain_scan.h"
#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {

using plain_scan::SkipAscii;

std::uint64_t TextCheck::Feed(std::string_view bytes) {
  if (invalid_ == kValid && encoding_ != TextEncoding::Cp1252 && !bytes.empty()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    invalid_ = encoding_ == TextEncoding::Utf8 ? FeedUtf8(p, p + bytes.size())
                                               : FeedUtf16(p, p + bytes.size());
  }
  offset_ += bytes.size();
  return invalid_;
}

std::uint64_t TextCheck::Finish() {
  if (invalid_ == kValid) {
    if (pendingHigh_) {  // UTF-16: the high surrogate before an odd byte, if any
      invalid_ = offset_ - partialLength_ - 2;
    } else if (partialLength_ != 0) {
      invalid_ = offset_ - partialLength_;
      oddEnd_ = encoding_ != TextEncoding::Utf8;
    }
  }
  partialLength_ = 0;
  pendingHigh_ = false;
  return invalid_;
}

std::uint64_t TextCheck::FeedUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char* const start = p;
  if (partialLength_ != 0) {
    unsigned char buffer[4];
    std::memcpy(buffer, partial_, partialLength_);
    const std::size_t taken =
        std::min<std::size_t>(4 - partialLength_, static_cast<std::size_t>(end - p));
    std::memcpy(buffer + partialLength_, p, taken);
    char32_t cp = 0;
    const int length = DecodeUtf8(buffer, partialLength_ + taken, cp);
    if (length < 0) return offset_ - partialLength_;  // it began in an earlier piece
    if (length == 0) {
      std::memcpy(partial_ + partialLength_, p, taken);
      partialLength_ += taken;
      return kValid;
    }
    sawMultiByte_ = true;
    p += static_cast<std::size_t>(length) - partialLength_;
    partialLength_ = 0;
  }
  // All but a character cut by the end at once; one sequence at a time only
  // to find where it is not valid.
  const unsigned char* const whole =
      end - UnfinishedUtf8Length(std::string_view(reinterpret_cast<const char*>(p),
                                                  static_cast<std::size_t>(end - p)));
  if (detail::ValidUtf8(kernel_, p, whole, sawMultiByte_)) p = whole;
  for (;;) {
    p = SkipAscii(p, end);
    if (p == end) return kValid;
    char32_t cp = 0;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length < 0) return offset_ + static_cast<std::uint64_t>(p - start);
    if (length == 0) {
      partialLength_ = static_cast<std::size_t>(end - p);
      std::memcpy(partial_, p, partialLength_);
      return kValid;
    }
    sawMultiByte_ = true;
    p += length;
  }
}

std::uint64_t TextCheck::FeedUtf16(const unsigned char* p, const unsigned char* end) {
  const bool little = encoding_ == TextEncoding::Utf16LE;
  // Offset of the unit being read: it may begin with a byte of the earlier piece.
  std::uint64_t at = offset_ - partialLength_;
  for (;;) {
    char32_t unit;
    if (!NextUtf16Unit(p, end, little, partial_, partialLength_, unit)) return kValid;
    if (pendingHigh_) {
      pendingHigh_ = false;
      if (!IsLowSurrogate(unit)) return at - 2;
    } else if (IsHighSurrogate(unit)) {
      pendingHigh_ = true;
    } else if (IsLowSurrogate(unit)) {
      return at;
    }
    at += 2;
  }
}

void TextPosition::Advance(std::string_view bytes) {
  if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
    const bool little = encoding_ == TextEncoding::Utf16LE;
    for (const char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      if (!oddByte_) {
        firstByte_ = b;
        oddByte_ = true;
        continue;
      }
      oddByte_ = false;
      const char32_t unit = little ? (firstByte_ | b << 8) : (firstByte_ << 8 | b);
      if (unit == '\n') {
        if (pendingCR_)
          pendingCR_ = false;
        else
          NewLine(false);
      } else if (unit == '\r') {
        NewLine(true);
      } else if (unit == 0x2028 || unit == 0x2029) {
        NewLine(false);
      } else if (!IsLowSurrogate(unit)) {  // a pair counts once
        pendingCR_ = false;
        ++column_;
      }
    }
    return;
  }
  const bool utf8 = encoding_ == TextEncoding::Utf8;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b == '\n') {
      if (pendingCR_)
        pendingCR_ = false;
      else
        NewLine(false);
    } else if (b == '\r') {
      NewLine(true);
    } else {
      pendingCR_ = false;
      if (!utf8 || (b & 0xC0) != 0x80)
        ++column_;
      else if ((b == 0xA8 || b == 0xA9) && last_[0] == 0xE2 && last_[1] == 0x80)
        NewLine(false);  // U+2028, U+2029
    }
    last_[0] = last_[1];
    last_[1] = b;
  }
}

}  // namespace quorlin
