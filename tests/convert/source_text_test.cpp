// The decoder's input as UTF-8, in each encoding, fed whole, in two pieces cut
// at every byte and byte by byte: the same text and the same invalid bytes.
#include "convert/decode/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlin {
namespace {

struct Case {
  TextEncoding encoding;
  std::string bytes;
  std::string utf8;
  std::uint64_t invalid;  // how many
  std::uint64_t first;    // the offset of the first
};

std::string Read(const Case& c, const std::vector<std::size_t>& cuts, SourceTextUtf8& source) {
  std::vector<char> buffer(SourceTextUtf8::MaxOutput(c.bytes.size()));
  std::string out;
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    out += source.Feed(std::string_view(c.bytes).substr(at, cut - at), buffer.data());
    at = cut;
  }
  out += source.Feed(std::string_view(c.bytes).substr(at), buffer.data());
  return out += source.Finish(buffer.data());
}

TEST(SourceTextUtf8, EachEncodingInPiecesCutAnywhere) {
  using enum TextEncoding;
  const Case cases[] = {
      // Line breaks and the bytes Windows-1252 leaves unassigned kept as they are.
      {Cp1252, "caf\xe9\r\n\x80\x81\n\r", "caf\xc3\xa9\r\n\xe2\x82\xac\xc2\x81\n\r", 0, 0},
      // A stray byte, a sequence cut by the end: Windows-1252 characters.
      {Utf8, "d\xc3\xa9j\xe0 \xf0\x9f\x98\x80\xe2\x82",
       "d\xc3\xa9j\xc3\xa0 \xf0\x9f\x98\x80\xc3\xa2\xe2\x80\x9a", 3, 4},
      // A surrogate and an overlong form are no sequence: five stray bytes.
      {Utf8, "\xed\xa0\x80\xc0\xaf\r", "\xc3\xad\xc2\xa0\xe2\x82\xac\xc3\x80\xc2\xaf\r", 5, 0},
      // A pair, a lone high surrogate, U+2028 kept, an odd last byte dropped.
      {Utf16LE, std::string("a\0\x3d\xd8\x00\xde\x00\xd8\x62\0\x28\x20\x63", 13),
       "a\xf0\x9f\x98\x80\xef\xbf\xbd\x62\xe2\x80\xa8", 2, 6},
      {Utf16BE, std::string("\xd8\x3d\xde\x00\0\n\xdc\x00", 8), "\xf0\x9f\x98\x80\n\xef\xbf\xbd", 1,
       6},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::size_t>> ways{{}};
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) ways.push_back({cut});
    ways.emplace_back();
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) ways.back().push_back(cut);
    for (const auto& cuts : ways) {
      SourceTextUtf8 source(c.encoding);
      EXPECT_EQ(Read(c, cuts, source), c.utf8) << c.bytes << " cut " << cuts.size();
      EXPECT_EQ(source.Invalid().count, c.invalid) << c.bytes;
      EXPECT_EQ(source.Invalid().first, c.first) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace quorlin
