#include "convert/text/text_codec.h"

#include <algorithm>
#include <cstring>

#include "convert/text/cp1252.h"
#include "convert/text/plain_scan.h"
#include "convert/text/text_rules.h"
#include "convert/text/utf16.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

using plain_scan::SkipAscii;
using plain_scan::SkipPlain;

using text_rules::Rule;

template <class Unit>
Unit* CopyAscii(const unsigned char* p, const unsigned char* q, Unit* d) {
  const auto n = static_cast<std::size_t>(q - p);
  if constexpr (sizeof(Unit) == 1) {
    std::memcpy(d, p, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) d[i] = p[i];
  }
  return d + n;
}

}  // namespace

const char* EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp1252:
      return "Windows-1252";
    case TextEncoding::Utf8:
      return "UTF-8";
    default:
      return "UTF-16";
  }
}

template <class Unit>
void TextDecoder<Unit>::Write(char32_t cp, Unit*& d) {
  if constexpr (sizeof(Unit) == 1) {
    d = EncodeUtf8(cp, d);
  } else if (cp < 0x10000) {
    *d++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

template <class Unit>
bool TextDecoder<Unit>::Put(char32_t cp, Unit*& d) {
  switch (text_rules::RuleOf(cp)) {
    case Rule::kEnd:
      ended_ = true;
      return false;
    case Rule::kBreak: {
      const bool secondOfPair = cp == text_rules::kPairSecond && pendingCR_;
      pendingCR_ = cp == text_rules::kPairFirst;
      if (!secondOfPair) {
        if constexpr (sizeof(Unit) == 1) *d++ = '\r';
        *d++ = '\n';
      }
      return true;
    }
    case Rule::kReplace:
      cp = text_rules::kReplacement;
      break;
    case Rule::kKeep:
      break;
  }
  pendingCR_ = false;
  Write(cp, d);
  return true;
}

template <class Unit>
Unit* TextDecoder<Unit>::Feed(const char* src, std::size_t n, Unit* d) {
  if (ended_ || n == 0) return d;
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  switch (encoding_) {
    case TextEncoding::Cp1252:
      return FeedBytes(p, p + n, d);
    case TextEncoding::Utf8:
      return FeedUtf8(p, p + n, d);
    default:
      return FeedUtf16(p, p + n, d);
  }
}

template <class Unit>
Unit* TextDecoder<Unit>::FeedBytes(const unsigned char* p, const unsigned char* end, Unit* d) {
  while (p < end) {
    const unsigned char* q = SkipPlain(p, end);
    if (q != p) {
      d = CopyAscii(p, q, d);
      pendingCR_ = false;
      p = q;
      if (p == end) break;
    }
    if (!Put(Cp1252ToUnicode(*p++), d)) break;
  }
  return d;
}

template <class Unit>
Unit* TextDecoder<Unit>::FeedUtf8(const unsigned char* p, const unsigned char* end, Unit* d) {
  if (partialLength_ != 0) {
    // The sequence cut by the previous piece: decode the cut bytes, taking what
    // they need from this piece. They are all 128 or above.
    const std::size_t cut = partialLength_;
    unsigned char buffer[8];
    std::memcpy(buffer, partial_, cut);
    const std::size_t taken = std::min<std::size_t>(4, static_cast<std::size_t>(end - p));
    std::memcpy(buffer + cut, p, taken);
    std::size_t i = 0;
    while (i < cut) {
      char32_t cp = 0;
      const int length = DecodeUtf8(buffer + i, cut + taken - i, cp);
      if (length == 0) {  // still short: this piece was too
        partialLength_ = cut + taken - i;
        std::memcpy(partial_, buffer + i, partialLength_);
        return d;
      }
      if (!Put(length < 0 ? Cp1252ToUnicode(buffer[i]) : cp, d)) return d;
      i += length < 0 ? 1 : static_cast<std::size_t>(length);
    }
    partialLength_ = 0;
    p += i - cut;
  }
  while (p < end) {
    const unsigned char* q = SkipPlain(p, end);
    if (q != p) {
      d = CopyAscii(p, q, d);
      pendingCR_ = false;
      p = q;
      if (p == end) break;
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      if (!Put(c, d)) return d;
      continue;
    }
    char32_t cp = 0;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length == 0) {
      partialLength_ = static_cast<std::size_t>(end - p);
      std::memcpy(partial_, p, partialLength_);
      return d;
    }
    if (length < 0) {
      if (!Put(Cp1252ToUnicode(c), d)) return d;
      ++p;
    } else if (sizeof(Unit) == 1 && text_rules::RuleOf(cp) == Rule::kKeep) {
      d = CopyAscii(p, p + length, d);  // the sequence as it is
      pendingCR_ = false;
      p += length;
    } else {
      if (!Put(cp, d)) return d;
      p += length;
    }
  }
  return d;
}

template <class Unit>
Unit* TextDecoder<Unit>::FeedUtf16(const unsigned char* p, const unsigned char* end, Unit* d) {
  const bool little = encoding_ == TextEncoding::Utf16LE;
  for (;;) {
    char32_t unit;
    if (!NextUtf16Unit(p, end, little, partial_, partialLength_, unit)) break;
    if (pendingHigh_ != 0) {
      const char32_t high = pendingHigh_;
      pendingHigh_ = 0;
      if (IsLowSurrogate(unit)) {
        if (!Put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), d)) return d;
        continue;
      }
      if (!Put(0xFFFD, d)) return d;
    }
    if (IsHighSurrogate(unit)) {
      pendingHigh_ = static_cast<char16_t>(unit);
    } else if (!Put(IsLowSurrogate(unit) ? U'\uFFFD' : unit, d)) {
      return d;
    }
  }
  return d;
}

template <class Unit>
Unit* TextDecoder<Unit>::Finish(Unit* d) {
  if (!ended_) {
    if (encoding_ == TextEncoding::Utf8)
      for (std::size_t i = 0; i < partialLength_; ++i)
        if (!Put(Cp1252ToUnicode(partial_[i]), d)) break;
    if (pendingHigh_ != 0) Put(0xFFFD, d);
  }
  partialLength_ = 0;
  pendingHigh_ = 0;
  return d;
}

template class TextDecoder<char>;
template class TextDecoder<char16_t>;

std::string DecodeText(TextEncoding encoding, std::string_view bytes) {
  TextDecoder<char> decoder(encoding);
  std::string out(TextDecoder<char>::MaxOutput(bytes.size()), '\0');
  char* end = decoder.Feed(bytes.data(), bytes.size(), out.data());
  end = decoder.Finish(end);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::size_t UnfinishedUtf8Length(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = p[n - back];
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = c >= 0xF0 && c <= 0xF4   ? 4
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xC2 && c <= 0xDF ? 2
                                                      : 1;
    return need > back ? back : 0;
  }
  return 0;
}

std::size_t AsciiPrefixLength(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return static_cast<std::size_t>(SkipAscii(p, p + bytes.size()) - p);
}

}  // namespace quorlin
