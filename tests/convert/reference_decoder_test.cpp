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
#include <sstream>
#include <string>
#include <vector>

#include "../common/python_reference.h"
#include "convert/stream_encoder.h"
#include "convert/text/text_file.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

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
out = sys.stdout.buffer
for case in cases:
    out.write(case.encode().hex().encode() + b' ' + html.unescape(case).encode().hex().encode() + b'\n')
)PY";

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

const std::vector<Case>& PythonCases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> result;
    char script[] = "/tmp/quorlin-unescape-XXXXXX";
    const int fd = ::mkstemp(script);
    if (fd < 0) return result;
    const std::string text = kReferenceScript;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    FILE* pipe = written ? ::popen((std::string(python) + " " + script).c_str(), "r") : nullptr;
    std::string out;
    char buffer[65536];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    if (pipe) ::pclose(pipe);
    ::unlink(script);
    std::istringstream lines(out);
    std::string input, expected;
    while (lines >> input >> expected) result.push_back({FromHex(input), FromHex(expected)});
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

// Where two long texts first differ, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  if (at == got.size() && at == want.size()) return {};
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": got \"" + got.substr(from, 80) + "\", want \"" +
         want.substr(from, 80) + "\"";
}

// Pieces of 1 to `largest` bytes.
std::vector<std::string_view> RandomPieces(std::string_view text, std::mt19937& random,
                                           std::size_t largest) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t n = std::min<std::size_t>(text.size(), 1 + random() % largest);
    pieces.push_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return pieces;
}

TEST(ReferenceDecoder, AgreesWithPythonWholeAndCutAtEveryByte) {
  const std::vector<Case>& cases = PythonCases();
  ASSERT_GT(cases.size(), 30000u) << "Python's html module did not run";
  for (std::size_t c = 0; c + 1 < cases.size(); ++c) {
    const Case& k = cases[c];
    ASSERT_EQ(DecodeReferences(k.input), k.expected) << k.input;
    const std::string_view in = k.input;
    for (std::size_t cut = 0; cut <= in.size(); ++cut)
      ASSERT_EQ(Decode({in.substr(0, cut), in.substr(cut)}), k.expected)
          << k.input << " cut at " << cut;
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
    ASSERT_EQ(Decode(bytes), k.expected) << k.input << " byte by byte";
  }
}

TEST(ReferenceDecoder, AgreesWithPythonOnAllCasesInRandomPieces) {
  const std::vector<Case>& cases = PythonCases();
  ASSERT_FALSE(cases.empty()) << "Python's html module did not run";
  const Case& all = cases.back();
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {
    const std::string got = Decode(RandomPieces(all.input, random, round < 10 ? 8 : 5000));
    ASSERT_EQ(FirstDifference(got, all.expected), "") << "round " << round;
  }
}

// What decoding Coder's output gives back, written apart from the engine: the
// text up to its first zero character, each line (CR LF, CR, LF, U+2028,
// U+2029 end one) ended by CR LF, each run of three full stops as U+2026,
// U+FDD0 and U+FDD1 as U+FFFD (the panes cannot hold them), and U+0080-U+009F
// as browsers read "&#128;"-"&#159;": through Windows-1252, but for its five
// unassigned bytes.
std::string RoundTripModel(const std::u32string& text) {
  std::string out;
  bool open = false;
  int dots = 0;  // full stops of the line's current run
  for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    char32_t c = text[i];
    if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      open = false;
      dots = 0;
      continue;
    }
    open = true;
    if (c != '.') {
      dots = 0;
    } else if (++dots == 3) {
      out.resize(out.size() - 2);
      c = 0x2026;
      dots = 0;
    }
    if (c == 0xFDD0 || c == 0xFDD1) c = 0xFFFD;
    if (c >= 0x80 && c <= 0x9F) c = testing::Python().cp1252[c];
    out += testing::Utf8(c);
  }
  if (open) out += "\r\n";
  return out;
}

// Coder's output in `mode` for UTF-8 text, then decoded, each in random pieces.
std::string EncodeThenDecode(const std::string& text, EntityMode mode, std::mt19937& random) {
  StreamEncoder encoder(mode, StreamEncoder::Input::Utf8);
  std::string coded;
  for (std::string_view piece : RandomPieces(text, random, 70000)) {
    std::vector<char> buffer(StreamEncoder::MaxOutput(piece.size()));
    coded.append(buffer.data(), encoder.Feed(piece.data(), piece.size(), buffer.data()));
  }
  std::vector<char> buffer(StreamEncoder::MaxOutput(0));
  coded.append(buffer.data(), encoder.Finish(buffer.data()));
  return Decode(RandomPieces(coded, random, 70000));
}

std::u32string RandomText(std::mt19937& random, std::size_t length) {
  const std::u32string special =
      U".....&&<>\"'#;\r\n\r\n\u2028\u2029\uFDD0\uFDD1\u20AC\u2026\u00A0";
  std::u32string text;
  while (text.size() < length) {
    char32_t c = 0;
    switch (random() % 8) {
      case 0:
        c = special[random() % special.size()];
        break;
      case 1:
        c = 0x80 + random() % 0x80;
        break;  // C1 controls and Latin-1
      case 2:
        c = 0x100 + random() % 0x2700;
        break;
      case 3:
        c = random() % 0x10000;
        break;
      case 4:
        c = 0x10000 + random() % 0x100000;
        break;
      default:
        c = 0x20 + random() % 0x5F;
        break;
    }
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c == 0 && random() % 4 != 0) continue;  // now and then the text ends early
    text += c;
  }
  return text;
}

std::string Utf8Of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) out += testing::Utf8(c);
  return out;
}

TEST(ReferenceDecoder, DecodingCodersOutputGivesTheTextBack) {
  ASSERT_TRUE(testing::Python().Loaded()) << "Python's codecs did not run";
  std::mt19937 random(2231);
  for (int round = 0; round < 200; ++round) {
    const std::u32string text = RandomText(random, random() % (round % 20 == 0 ? 200000 : 2000));
    const std::string want = RoundTripModel(text);
    for (EntityMode mode : {EntityMode::Named, EntityMode::Numeric})
      ASSERT_EQ(FirstDifference(EncodeThenDecode(Utf8Of(text), mode, random), want), "")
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
    const std::string text = ReadTextFile(entry.path().string());  // breaks already CR LF
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = static_cast<unsigned char>(text[i]);
      const int length = c < 0x80 ? 1
                                  : DecodeUtf8(reinterpret_cast<const unsigned char*>(&text[i]),
                                               text.size() - i, c);
      ASSERT_GT(length, 0) << entry.path() << " read as invalid UTF-8 at " << i;
      codePoints += c;
      i += static_cast<std::size_t>(length);
    }
    const std::string want = RoundTripModel(codePoints);
    for (EntityMode mode : {EntityMode::Named, EntityMode::Numeric})
      ASSERT_EQ(FirstDifference(EncodeThenDecode(text, mode, random), want), "")
          << entry.path() << (mode == EntityMode::Named ? " named" : " numeric");
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no corpus in " << dir;
}

}  // namespace
}  // namespace quorlin
