// The decoder against Python's html.unescape, an implementation of the same
// standard written apart from this one (Python drops the control and
// noncharacter code points that browsers keep; with html._invalid_codepoints
// emptied it reads references as the standard does).
#include "convert/decode/reference_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quorlin
