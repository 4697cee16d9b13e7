// The one reading loop (ReadText) against a model of its rules, on a regular
// file (memfd) read by consumers that can and cannot start over and on a pipe,
// with pieces and samples of small sizes so that marks, characters and the
// sample's end fall anywhere. The model: a mark at the very start decides
// (UTF-8 or UTF-16, and then text that is not valid in it is refused); else
// UTF-16 without a mark by its rule; else UTF-8 when the valid multi-byte
// characters outnumber the stray bytes, counted over the whole text of a
// regular file and over the sample of a pipe; else Windows-1252. The text ends
// at the first zero byte (zero character in UTF-16). Forced encodings, the
// piece and the sample sizes come from the input too.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/exceptions.h"
#include "convert/text/text_codec.h"
#include "convert/text/text_reader.h"
#include "fuzz_support.h"

using quorlin::TextEncoding;
using quorlin::fuzz::ByteReader;
using quorlin::fuzz::Check;

namespace {

struct Outcome {
  bool refused = false;
  TextEncoding encoding = TextEncoding::Cp1252;
  std::string text;
  bool cut = false;
  std::uint64_t before = 0;
  std::uint64_t strays = 0;
};

unsigned Unit(std::string_view s, std::size_t i, bool little) {
  const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
  return little ? (a | b << 8) : (a << 8 | b);
}

// Whether the units pair every surrogate; a high one last counts only when `ends`.
bool ValidUtf16(std::string_view text, bool little, bool ends = true) {
  if (ends && text.size() % 2 != 0) return false;
  bool high = false;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned u = Unit(text, i, little);
    const bool isHigh = u >= 0xD800 && u <= 0xDBFF, isLow = u >= 0xDC00 && u <= 0xDFFF;
    if (high != isLow) return false;
    high = isHigh;
  }
  return !high || !ends;
}

// Recognised on the first 64 KB at most; a pipe, read a sample ahead, knows
// its length only when it ended within that sample.
std::optional<TextEncoding> Utf16WithoutMark(std::string_view file, bool pipe, std::size_t sample) {
  const std::size_t window = std::min<std::size_t>(sample, 64 * 1024);
  const bool known = !pipe || file.size() < sample;
  const bool whole = known && file.size() <= window;
  const std::string_view s = file.substr(0, window);
  if (s.find('\0') == std::string_view::npos || (known && file.size() % 2 != 0))
    return std::nullopt;
  std::size_t units = 0, even = 0, odd = 0;
  bool ended = false;
  for (; 2 * units + 1 < s.size(); ++units) {
    if (s[2 * units] == 0 && s[2 * units + 1] == 0) {
      ended = true;
      break;
    }
    even += s[2 * units] == 0;
    odd += s[2 * units + 1] == 0;
  }
  for (const bool little : {true, false}) {
    const std::size_t zeros = little ? odd : even, others = little ? even : odd;
    if (zeros >= 2 && 4 * zeros >= units && 16 * others <= zeros &&
        ValidUtf16(s.substr(0, 2 * units), little, ended || whole))
      return little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
  }
  return std::nullopt;
}

// Multi-byte characters against stray bytes, as a lenient reading meets them.
bool MultiByteWins(std::string_view text, std::uint64_t* strays = nullptr) {
  std::uint64_t multi = 0, stray = 0;
  for (const quorlin::fuzz::Item& item : quorlin::fuzz::ReadLeniently(text)) {
    stray += item.byte;
    multi += !item.byte && item.value >= 0x80;
  }
  if (strays) *strays = stray;
  return multi > stray;
}

// A pipe's sample as it is counted: to its first zero, less a character its end cuts.
std::string_view SampleText(std::string_view file, std::size_t sample) {
  std::string_view s = file.substr(0, sample);
  if (const std::size_t zero = s.find('\0'); zero != std::string_view::npos)
    return s.substr(0, zero);
  for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    const auto c = static_cast<unsigned char>(s[s.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t need = c >= 0xF0 && c <= 0xF4   ? 4
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xC2 && c <= 0xDF ? 2
                                                      : 1;
    return need > back ? s.substr(0, s.size() - back) : s;
  }
  return s;
}

Outcome Model(std::string_view file, bool pipe, std::optional<TextEncoding> forced,
              std::size_t sample) {
  sample = std::max<std::size_t>(sample, 3);  // a sample holds a mark at least
  Outcome o;
  std::size_t mark = 0;
  const bool utf8Mark = file.substr(0, 3) == "\xef\xbb\xbf";
  const bool leMark = file.substr(0, 2) == "\xff\xfe", beMark = file.substr(0, 2) == "\xfe\xff";
  std::optional<TextEncoding> decided = forced;
  if (forced) {
    if (*forced == TextEncoding::Utf8 && utf8Mark) mark = 3;
  } else if (utf8Mark || leMark || beMark) {
    decided = utf8Mark ? TextEncoding::Utf8
              : leMark ? TextEncoding::Utf16LE
                       : TextEncoding::Utf16BE;
    mark = utf8Mark ? 3 : 2;
  } else {
    decided = Utf16WithoutMark(file, pipe, sample);
  }
  o.encoding = decided.value_or(TextEncoding::Cp1252);
  std::string_view text = file.substr(mark);
  const bool utf16 = o.encoding == TextEncoding::Utf16LE || o.encoding == TextEncoding::Utf16BE;
  std::size_t end = utf16 ? text.size() : std::min(text.size(), text.find('\0'));
  for (std::size_t i = 0; utf16 && i + 1 < text.size(); i += 2)
    if (text[i] == 0 && text[i + 1] == 0) {
      end = i;
      break;
    }
  o.cut = end < text.size();
  o.before = mark + end;
  text = text.substr(0, end);
  if (decided && decided != TextEncoding::Cp1252) {
    o.refused = utf16 ? !ValidUtf16(text, o.encoding == TextEncoding::Utf16LE)
                      : !quorlin::fuzz::ValidUtf8(text);
  } else if (!decided) {
    const bool counted = pipe && file.size() >= sample ? MultiByteWins(SampleText(file, sample))
                                                       : MultiByteWins(text);
    o.encoding = counted ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    if (counted) MultiByteWins(text, &o.strays);
  }
  if (!o.refused) o.text = quorlin::DecodeText(o.encoding, text);
  return o;
}

class Collector : public quorlin::TextConsumer {
 public:
  explicit Collector(bool canStartOver) : canStartOver_(canStartOver) {}
  bool CanStartOver() const override { return canStartOver_; }
  void Begin(TextEncoding encoding) override {
    if (++begins > 2 || (begins == 2 && !canStartOver_)) std::abort();
    text.clear();
    decoder_ = quorlin::TextDecoder<char>(encoding);
  }
  bool Take(std::string_view piece, const quorlin::ReadProgress&) override {
    out_.resize(quorlin::TextDecoder<char>::MaxOutput(piece.size()));
    text.append(out_.data(), decoder_.Feed(piece.data(), piece.size(), out_.data()));
    return true;
  }
  void End() override {
    out_.resize(quorlin::TextDecoder<char>::MaxOutput(0));
    text.append(out_.data(), decoder_.Finish(out_.data()));
  }
  const quorlin::InvalidBytes& Invalid() const override { return decoder_.Invalid(); }
  std::string text;
  int begins = 0;

 private:
  bool canStartOver_;
  quorlin::TextDecoder<char> decoder_{TextEncoding::Cp1252};
  std::vector<char> out_;
};

Outcome Read(int fd, const quorlin::TextReadOptions& options, bool canStartOver) {
  Outcome o;
  Collector collector(canStartOver);
  try {
    quorlin::TextSource source(fd, "texte");
    const quorlin::LoadReport report = quorlin::ReadText(source, collector, options);
    o.text = collector.text;
    o.encoding = report.encoding;
    o.cut = report.cutAtZero;
    o.before = report.bytesBeforeZero;
    o.strays = report.strayBytes;
  } catch (const quorlin::EEncodingError& e) {
    o.refused = true;
    if (e.Message().rfind("texte : ", 0) != 0 ||
        e.Message().find(" invalide à la ligne ") == std::string::npos)
      std::abort();
  }
  return o;
}

void Compare(const char* what, std::string_view file, const Outcome& got, const Outcome& want) {
  Check(got.refused == want.refused, want.refused ? "invalid text accepted" : "valid text refused",
        file);
  if (want.refused) return;
  Check(got.encoding == want.encoding, what, file, quorlin::EncodingName(got.encoding),
        quorlin::EncodingName(want.encoding));
  Check(got.text == want.text, what, file, got.text, want.text);
  Check(got.cut == want.cut && got.before == want.before, "zero cut", file);
  Check(got.strays == want.strays, "stray bytes", file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint8_t options = in.Byte();
  quorlin::TextReadOptions reading;
  reading.pieceSize = options & 0x80 ? quorlin::kTextPieceSize : 1 + (options & 0x07);
  reading.sampleSize = options & 0x08 ? 1 + in.Byte() : quorlin::kTextSampleSize;
  const int force = (options >> 4) & 7;
  reading.forced = force == 1   ? std::optional(TextEncoding::Cp1252)
                   : force == 2 ? std::optional(TextEncoding::Utf8)
                                : std::nullopt;
  const std::string_view file = in.Rest();
  if (file.size() > 32768) return 0;  // a pipe holds it whole

  const int regular = ::memfd_create("texte", 0);
  if (regular < 0) return 0;
  if (::write(regular, file.data(), file.size()) != static_cast<ssize_t>(file.size())) std::abort();
  const Outcome whole = Model(file, false, reading.forced, reading.sampleSize);
  for (const bool canStartOver : {false, true}) {
    ::lseek(regular, 0, SEEK_SET);
    Compare(canStartOver ? "regular file, read once" : "regular file, judged ahead", file,
            Read(regular, reading, canStartOver), whole);
  }
  ::close(regular);

  int ends[2];
  if (::pipe(ends) != 0) return 0;
  if (!file.empty() &&
      ::write(ends[1], file.data(), file.size()) != static_cast<ssize_t>(file.size()))
    std::abort();
  ::close(ends[1]);
  Compare("pipe", file, Read(ends[0], reading, true),
          Model(file, true, reading.forced, reading.sampleSize));
  ::close(ends[0]);
  return 0;
}
