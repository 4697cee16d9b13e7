#include "convert/stream_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/kernels/bulk_kernel.h"
#include "convert/text/cp1252.h"
#include "convert/text/text_rules.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

using detail::RunMode;

const detail::EntityTables& StreamTables(EntityMode mode) {
  static const detail::EntityTables named =
      detail::RunTables(detail::TablesFor(EntityMode::Named), RunMode::kStream);
  static const detail::EntityTables numeric =
      detail::RunTables(detail::TablesFor(EntityMode::Numeric), RunMode::kStream);
  return mode == EntityMode::Named ? named : numeric;
}

// The characters read turned into Windows-1252 bytes at a time.
constexpr std::size_t kBytesSize = 16 * 1024;

}  // namespace

StreamEncoder::StreamEncoder(EntityMode mode, Input input, Kernel kernel)
    : mode_(mode), input_(input), kernel_(kernel), utf16_(input == Input::Utf16LE) {}

char* StreamEncoder::EndLine(char* d) {
  stops_.Release(d);
  d[0] = '\r';
  d[1] = '\n';
  lineOpen_ = false;
  return d + 2;
}

char* StreamEncoder::Bytes() {
  if (!bytes_) bytes_.reset(new char[kBytesSize]);
  return bytes_.get();
}

char* StreamEncoder::Feed(const char* src, std::size_t n, char* d) {
  if (ended_ || n == 0) return d;
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  switch (input_) {
    case Input::Cp1252:
      d = FeedBytes(src, src + n, d);
      break;
    case Input::Utf8:
      d = FeedUtf8(p, p + n, d);
      break;
    default:
      d = FeedUtf16(p, p + n, d);
      break;
  }
  fed_ += n;
  return d;
}

char* StreamEncoder::FeedBytes(const char* p, const char* end, char* d) {
  if (ended_ || p == end) return d;
  // Breaks are handled inside the run; only a CR LF cut between two pieces and
  // the line state at the end of the piece are left to do here.
  if (pendingCR_ && *p == '\n') ++p;
  pendingCR_ = false;
  const char* q =
      detail::EncodeRun<RunMode::kStream>(kernel_, StreamTables(mode_), p, end, d, stops_);
  if (q != p) {
    const char last = q[-1];
    lineOpen_ = last != '\r' && last != '\n';
    pendingCR_ = last == '\r';
  }
  if (q != end) ended_ = true;  // a zero byte
  return d;
}

// The characters the byte path leaves to this one are above ASCII; breaks that
// pair and the end of the text are ASCII, and the byte path has them.
static_assert(text_rules::kPairFirst < 128 && text_rules::kPairSecond < 128);

char* StreamEncoder::Character(char32_t cp, char* d) {
  pendingCR_ = false;
  switch (text_rules::RuleOf(cp)) {
    case text_rules::Rule::kBreak:
      return EndLine(d);
    case text_rules::Rule::kReplace:
      cp = text_rules::kReplacement;
      break;
    default:
      break;
  }
  lineOpen_ = true;
  stops_.Release(d);  // a character ends the run
  detail::WriteCodePoint(mode_, cp, d);
  return d;
}

char* StreamEncoder::OneCharacter(char32_t cp, bool stray, char* d) {
  const int byte = stray ? static_cast<int>(cp) : UnicodeToCp1252(cp);
  if (byte < 0) return Character(cp, d);
  const char c = static_cast<char>(byte);
  return FeedBytes(&c, &c + 1, d);
}

char* StreamEncoder::FeedUtf8(const unsigned char* p, const unsigned char* end, char* d) {
  const unsigned char* const start = p;
  if (!utf8_.Empty()) {
    const std::uint64_t keptAt = fed_ - utf8_.Length();
    p += utf8_.Resume(p, end, [&](char32_t cp, int length, std::size_t index) {
      if (ended_) return;
      if (length < 0) invalid_.Note(keptAt + index);
      d = OneCharacter(cp, length < 0, d);
    });
  }
  while (p < end && !ended_) {
    // Windows-1252 bytes of the characters up to one it does not hold.
    char* b = Bytes();
    char* const bytesEnd = b + kBytesSize;
    char* noZeroBefore = b;  // the text has not ended before it
    char32_t other = 0;
    int otherLength = 0;
    while (p < end && b < bytesEnd) {
      p = detail::Utf8ToCp1252(kernel_, p, end, b, bytesEnd);
      if (p == end || b == bytesEnd) break;
      char32_t cp = 0;
      const int length = DecodeUtf8(p, static_cast<std::size_t>(end - p), cp);
      if (length == 0) {
        utf8_.Keep(p, static_cast<std::size_t>(end - p));
        p = end;
        break;
      }
      if (length < 0) {
        if (std::memchr(noZeroBefore, 0, static_cast<std::size_t>(b - noZeroBefore)) != nullptr) {
          p = end;  // the text ended before this byte
          break;
        }
        noZeroBefore = b;
        invalid_.Note(fed_ + static_cast<std::uint64_t>(p - start));
        *b++ = static_cast<char>(*p++);  // read as Windows-1252
        continue;
      }
      other = cp;  // a character Windows-1252 does not hold
      otherLength = length;
      break;
    }
    d = FeedBytes(bytes_.get(), b, d);
    if (otherLength != 0 && !ended_) {
      d = Character(other, d);
      p += otherLength;
    }
  }
  return d;
}

char* StreamEncoder::FeedUtf16(const unsigned char* p, const unsigned char* end, char* d) {
  char* const bytes = Bytes();
  char* const bytesEnd = bytes + kBytesSize;
  char* b = bytes;
  utf16_.Feed(p, end, [&](char32_t cp, std::uint64_t at) {
    if (IsSurrogate(cp)) {
      invalid_.Note(at);
      cp = U'\uFFFD';  // what a surrogate that pairs with nothing is read as
    }
    const int byte = UnicodeToCp1252(cp);
    if (byte >= 0) {
      *b++ = static_cast<char>(byte);
      if (byte != 0 && b != bytesEnd) return true;
    }
    d = FeedBytes(bytes, b, d);  // the byte path meets the end of the text itself
    b = bytes;
    if (byte < 0 && !ended_) d = Character(cp, d);
    return !ended_;
  });
  return FeedBytes(bytes, b, d);
}

char* StreamEncoder::Finish(char* d) {
  if (!ended_) {
    const std::uint64_t keptAt = fed_ - utf8_.Length();
    utf8_.Flush([&](char32_t byte, int, std::size_t index) {
      if (ended_) return;
      invalid_.Note(keptAt + index);
      d = OneCharacter(byte, true, d);  // an unfinished sequence: its bytes as they are
    });
    utf16_.Finish([&](char32_t, std::uint64_t at) {
      invalid_.Note(at);
      d = OneCharacter(U'\uFFFD', false, d);
      return true;
    });
    if (utf16_.OddByte()) invalid_.Note(utf16_.OddByteAt());
  }
  if (lineOpen_) d = EndLine(d);
  return d;
}

}  // namespace quorlin
