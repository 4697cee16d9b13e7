/*
 * Decodes Windows-1252, UTF-8 or UTF-16 bytes into pane text (char16_t) or line-list text (char).
 * Plain ASCII runs are copied as they are. Every other character goes through Put, which applies
 * the rules of text_rules.h for the end of the text, line breaks, replacement and keeping. Feed
 * may be called any number of times: carries hold a character cut by a piece's end until the next
 * Feed or Finish. fed_ lets each invalid byte be noted at its offset from the first byte. After
 * the end character, all further input is ignored.
 */
#include "convert/text/text_codec.h"

#include <cstring>

#include "convert/text/cp1252.h"
#include "convert/text/plain_scan.h"
#include "convert/text/text_rules.h"

namespace quorlin {
namespace {

using plain_scan::SkipPlain;
using text_rules::Rule;

// What a surrogate that pairs with nothing is read as.
constexpr char32_t kLoneSurrogate = U'\uFFFD';

// UTF-8 output copies the bytes as they are; UTF-16 output widens each byte to a unit.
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
    // Both UTF-16 byte orders share one name.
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
    // Example: 0x1F600 - 0x10000 = 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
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
      // The break's first character already wrote a whole line break, so its second character
      // right after it writes nothing.
      const bool secondOfPair = cp == text_rules::kPairSecond && pendingCR_;
      pendingCR_ = cp == text_rules::kPairFirst;
      if (!secondOfPair) {
        // Line-list text breaks as CR LF, pane text as '\n' alone.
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
  // Past the end of the text nothing is read, and fed_ no longer moves.
  if (ended_ || n == 0) return d;
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  switch (encoding_) {
    case TextEncoding::Cp1252:
      d = FeedBytes(p, p + n, d);
      break;
    case TextEncoding::Utf8:
      d = FeedUtf8(p, p + n, d);
      break;
    default:
      d = FeedUtf16(p, p + n, d);
      break;
  }
  // fed_ moves only after the piece, so offsets inside the piece are fed_ plus their place in it.
  fed_ += n;
  return d;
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
bool TextDecoder<Unit>::Utf8Character(char32_t cp, int length, const unsigned char* at,
                                      std::uint64_t offset, Unit*& d) {
  if (length < 0) {
    invalid_.Note(offset);
    // A byte of no valid sequence is noted and read as its Windows-1252 character.
    return Put(Cp1252ToUnicode(static_cast<unsigned char>(cp)), d);
  }
  if constexpr (sizeof(Unit) == 1) {
    // A kept, valid sequence is copied as it stands, not re-encoded; `at` is null for a sequence
    // completed from the carry, whose bytes are not in one place of the input, so that one goes
    // through Put.
    if (at && text_rules::RuleOf(cp) == Rule::kKeep) {
      d = CopyAscii(at, at + length, d);  // the sequence as it is
      pendingCR_ = false;
      return true;
    }
  }
  return Put(cp, d);
}

template <class Unit>
Unit* TextDecoder<Unit>::FeedUtf8(const unsigned char* p, const unsigned char* end, Unit* d) {
  const unsigned char* const start = p;
  if (!utf8_.Empty()) {
    const std::uint64_t keptAt = fed_ - utf8_.Length();
    p += utf8_.Resume(p, end, [&](char32_t cp, int length, std::size_t index) {
      if (!ended_) Utf8Character(cp, length, nullptr, keptAt + index, d);
    });
    if (ended_) return d;
  }
  while (p < end) {
    const unsigned char* q = SkipPlain(p, end);
    if (q != p) {
      d = CopyAscii(p, q, d);
      pendingCR_ = false;
      p = q;
      if (p == end) break;
    }
    // An ASCII byte that SkipPlain stopped on has a rule, so Put applies it.
    if (*p < 0x80) {
      if (!Put(*p++, d)) break;
      continue;
    }
    char32_t cp = *p;
    const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
    if (length == 0) {
      utf8_.Keep(p, static_cast<std::size_t>(end - p));
      break;
    }
    const unsigned char* const at = p;
    // A bad byte moves only one byte, so the next byte is tried as the start of a new sequence.
    p += length < 0 ? 1 : length;
    if (!Utf8Character(length < 0 ? *at : cp, length, at, fed_ + (at - start), d)) break;
  }
  return d;
}

template <class Unit>
Unit* TextDecoder<Unit>::FeedUtf16(const unsigned char* p, const unsigned char* end, Unit* d) {
  utf16_.Feed(p, end, [&](char32_t cp, std::uint64_t at) {
    if (IsSurrogate(cp)) {
      invalid_.Note(at);
      cp = kLoneSurrogate;
    }
    return Put(cp, d);
  });
  return d;
}

template <class Unit>
Unit* TextDecoder<Unit>::Finish(Unit* d) {
  if (ended_) return d;
  const std::uint64_t keptAt = fed_ - utf8_.Length();
  utf8_.Flush([&](char32_t byte, int, std::size_t index) {
    if (!ended_) Utf8Character(byte, -1, nullptr, keptAt + index, d);
  });
  // A high surrogate left at the end pairs with nothing and is read as U+FFFD.
  utf16_.Finish([&](char32_t lone, std::uint64_t at) {
    invalid_.Note(at);
    (void)lone;
    return Put(kLoneSurrogate, d);
  });
  // An odd last byte is noted but writes nothing.
  if (utf16_.OddByte()) invalid_.Note(utf16_.OddByteAt());
  return d;
}

template class TextDecoder<char>;
template class TextDecoder<char16_t>;

std::string DecodeText(TextEncoding encoding, std::string_view bytes) {
  TextDecoder<char> decoder(encoding);
  // The output is sized for the worst case, then trimmed to what the decoder wrote.
  std::string out(TextDecoder<char>::MaxOutput(bytes.size()), '\0');
  char* end = decoder.Feed(bytes.data(), bytes.size(), out.data());
  end = decoder.Finish(end);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace quorlin
