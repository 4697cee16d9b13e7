// The decoder against Python's html.unescape, an implementation of the same
// standard written apart from this one (Python drops the control and
// noncharacter code points that browsers keep; with html._invalid_codepoints
// emptied it reads references as the standard does), and against the encoder:
// decoding what Coder writes gives the text back.
#include "convert/decode/reference_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../common/python_reference.h"
#include "convert/stream_encoder.h"
#include "convert/text/text_file.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

// Generated inputs: every name with and without its ';' and with what may
// follow it, every prefix of every name, numbers at their edges, malformed
// references, markup. The last case is all the others joined by '|', which
// ends any reference.
constexpr const char* kReferenceScript = R"PY(
import html, html.entities, sys
html._invalid_codepoints.clear()
cases = []
for name in html.entities.html5:
    stem = name.rstrip(';')
    cases += ['&' + name, '&' + stem, '&' + stem + ';', '&' + stem + 'x;', '&' + stem + '9',
              'a&' + name + 'b', '&' + stem + '&' + stem + ';']
    cases += ['&' + stem[:i] for i in range(1, len(stem))]
    cases += ['&' + stem[:i] + ';' for i in range(1, len(stem))]
values = [0, 1, 9, 10, 13, 31, 38, 60, 65, 0x7F, 0xA0, 0xFF, 0x100, 0xD7FF, 0xD800, 0xDBFF,
          0xDC00, 0xDFFF, 0xE000, 0xFDD0, 0xFFFE, 0xFFFF, 0x10000, 0x1FFFF, 0x10FFFE, 0x10FFFF,
          0x110000, 0x7FFFFFFF, 0xFFFFFFFF, 2**32 + 65, 2**64 + 65, 10**40]
values += range(0x80, 0xA0)
for v in values:
    for text in ('%d' % v, 'x%x' % v, 'X%X' % v, 'x%X' % v, '000%d' % v, 'x0000%x' % v):
        cases += ['&#' + text, '&#' + text + ';', '&#' + text + 'z;', '&#' + text + ' ']
cases += ['&', '&&', '&;', '&#', '&#;', '&#x', '&#X;', '&#xg;', '&#a;', '& amp;', '&AMP',
          '&Amp;', '&unknown;', '&1;', '&#-1;', '&#+1;', '&#1 ;', '&;amp;', '&#x&#65;',
          '&&amp;amp;', 'a&', 'a&#', 'a&#x', '&#' + '0' * 100 + '65;', '&#x' + '0' * 100 + '41',
          '&' + 'a' * 40, '&amp' + 'b' * 40, '&' + 'b' * 31 + ';', '&' + 'b' * 32 + ';',
          '&CounterClockwiseContourIntegral;', '&CounterClockwiseContourIntegra;',
          '\u00e9&eacute\u00e9', '&eacute\u00e9;', '&notit;', '&notin;', '&copy2024',
          '<p class="a&amp;b">caf&eacute; &lt;b&gt;</p>', '<!-- &amp; -->', '\r\n&amp;\r\n',
          'Caf&eacute; &laquo;&nbsp;d&eacute;j&agrave;&nbsp;&raquo; &#8239;&rarr;']
cases.append('|'.join(cases))
for case in cases:  # no case holds a zero byte
    sys.stdout.buffer.write(case.encode() + b'\0' + html.unescape(case).encode() + b'\0')
)PY";

// Input and expected output, one after the other.
const std::vector<std::string>& PythonCases() {
  static const std::vector<std::string> cases = [] {
    std::vector<std::string> result;
    char script[] = "/tmp/quorlin-unescape-XXXXXX";
    const int fd = ::mkstemp(script);
    const std::string_view text = kReferenceScript;
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) ::close(fd);
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    FILE* pipe = written ? ::popen((std::string(python) + " " + script).c_str(), "r") : nullptr;
    std::string out;
    char buffer[65536];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    if (pipe) ::pclose(pipe);
    ::unlink(script);
    for (std::size_t at = 0, zero; (zero = out.find('\0', at)) != std::string::npos; at = zero + 1)
      result.push_back(out.substr(at, zero - at));
    return result;
  }();
  return cases;
}

// The decoder fed `pieces` in order, then finished.
std::string Decode(const std::vector<std::string_view>& pieces) {
  ReferenceDecoder decoder;
  std::string out;
  for (std::string_view piece : pieces) {
    std::vector<char> buffer(ReferenceDecoder::MaxOutput(piece.size()));
    out.append(buffer.data(), decoder.Feed(piece.data(), piece.size(), buffer.data()));
  }
  std::vector<char> buffer(ReferenceDecoder::MaxOutput(0));
  out.append(buffer.data(), decoder.Finish(buffer.data()));
  return out;
}

// Pieces of 1 to `largest` bytes.
std::vector<std::string_view> RandomPieces(std::string_view text, std::mt19937& random,
                                           std::size_t largest) {
  std::vector<std::string_view> pieces;
  for (std::size_t n; !text.empty(); text.remove_prefix(n))
    pieces.push_back(
        text.substr(0, n = std::min<std::size_t>(text.size(), 1 + random() % largest)));
  return pieces;
}

// Where two long texts first differ, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
  if (got == want) return {};
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": got \"" + got.substr(from, 80) + "\", want \"" +
         want.substr(from, 80) + "\"";
}

TEST(ReferenceDecoder, AgreesWithPythonWholeCutAtEveryByteAndInPieces) {
  const std::vector<std::string>& cases = PythonCases();
  ASSERT_GT(cases.size(), 80000u) << "Python's html module did not run";
  for (std::size_t c = 0; c + 2 < cases.size(); c += 2) {
    const std::string_view in = cases[c];
    const std::string& want = cases[c + 1];
    ASSERT_EQ(DecodeReferences(in), want) << in;
    std::vector<std::string_view> bytes;
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
      ASSERT_EQ(Decode({in.substr(0, cut), in.substr(cut)}), want) << in << " cut at " << cut;
      if (cut < in.size()) bytes.push_back(in.substr(cut, 1));
    }
    ASSERT_EQ(Decode(bytes), want) << in << " byte by byte";
  }
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {  // all the cases joined, in pieces
    const std::string got = Decode(RandomPieces(cases.end()[-2], random, round < 10 ? 8 : 5000));
    ASSERT_EQ(FirstDifference(got, cases.back()), "") << "round " << round;
  }
}

// What decoding Coder's output of UTF-8 text gives back, written apart from the
// engine: the text up to its first zero character, each line (CR LF, CR, LF,
// U+2028, U+2029 end one) ended by CR LF, each run of three full stops as
// U+2026, U+FDD0 and U+FDD1 as U+FFFD (the panes cannot hold them), and
// U+0080-U+009F as browsers read "&#128;"-"&#159;": through Windows-1252, but
// for its five unassigned bytes.
std::string RoundTripModel(const std::string& text) {
  std::string out;
  int dots = 0;  // full stops of the line's current run
  for (std::size_t i = 0; i < text.size() && text[i] != 0;) {
    char32_t c = static_cast<unsigned char>(text[i]);
    const int length =
        c < 0x80 ? 1
                 : DecodeUtf8(reinterpret_cast<const unsigned char*>(&text[i]), text.size() - i, c);
    if (length <= 0) return "invalid UTF-8 at byte " + std::to_string(i);
    i += static_cast<std::size_t>(length);
    if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029) {
      if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
      out += "\r\n";
      dots = 0;
      continue;
    }
    dots = c == '.' ? dots + 1 : 0;
    if (dots == 3) {
      out.resize(out.size() - 2);
      c = 0x2026;
      dots = 0;
    }
    if (c == 0xFDD0 || c == 0xFDD1) c = 0xFFFD;
    if (c >= 0x80 && c <= 0x9F) c = testing::Python().cp1252[c];
    out += testing::Utf8(c);
  }
  if (!out.empty() && !out.ends_with("\r\n")) out += "\r\n";
  return out;
}

// Coder's output in `mode` for UTF-8 text, then decoded, each in random pieces.
std::string EncodeThenDecode(const std::string& text, EntityMode mode, std::mt19937& random) {
  StreamEncoder encoder(mode, StreamEncoder::Input::Utf8);
  std::string coded;
  std::vector<char> buffer(StreamEncoder::MaxOutput(70000));
  for (std::string_view piece : RandomPieces(text, random, 70000))
    coded.append(buffer.data(), encoder.Feed(piece.data(), piece.size(), buffer.data()));
  coded.append(buffer.data(), encoder.Finish(buffer.data()));
  return Decode(RandomPieces(coded, random, 70000));
}

// Random Unicode text, UTF-8: every plane, C1 controls, full stops, markup,
// line breaks of each kind, now and then a zero.
std::string RandomText(std::mt19937& random, std::size_t length) {
  const std::u32string special = U".....&&<>\"';\r\n\r\n\u2028\u2029\uFDD0\uFDD1\u20AC\u2026";
  const char32_t ranges[][2] = {{0x20, 0x5F}, {0x20, 0x5F}, {0x80, 0x80},       {0x100, 0x2700},
                                {0, 0x10000}, {0, 0x10000}, {0x10000, 0x100000}};
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const auto* range = ranges[random() % std::size(ranges)];
    char32_t c =
        random() % 8 == 0 ? special[random() % special.size()] : range[0] + random() % range[1];
    if ((c >= 0xD800 && c <= 0xDFFF) || (c == 0 && random() % 4 != 0)) c = 'x';
    text += testing::Utf8(c);
  }
  return text;
}

TEST(ReferenceDecoder, DecodingCodersOutputGivesTheTextBack) {
  ASSERT_TRUE(testing::Python().Loaded()) << "Python's codecs did not run";
  std::mt19937 random(2231);
  for (int round = 0; round < 200; ++round) {
    const std::string text = RandomText(random, random() % (round % 20 == 0 ? 200000 : 2000));
    for (EntityMode mode : {EntityMode::Named, EntityMode::Numeric})
      ASSERT_EQ(FirstDifference(EncodeThenDecode(text, mode, random), RoundTripModel(text)), "")
          << "round " << round << (mode == EntityMode::Named ? " named" : " numeric");
  }
}

// The same over the benchmark corpora, when they have been built (./dev.sh corpus).
TEST(ReferenceDecoder, DecodingCodersOutputGivesTheCorporaBack) {
  const char* dir = std::getenv("QUORLIN_CORPUS");
  if (dir == nullptr || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus";
  std::mt19937 random(106);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string text = ReadTextFile(entry.path().string());  // as the reader decides
    for (EntityMode mode : {EntityMode::Named, EntityMode::Numeric})
      ASSERT_EQ(FirstDifference(EncodeThenDecode(text, mode, random), RoundTripModel(text)), "")
          << entry.path() << (mode == EntityMode::Named ? " named" : " numeric");
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no corpus in " << dir;
}

}  // namespace
}  // namespace quorlin
