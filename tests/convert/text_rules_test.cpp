// The text rules, one row each, through everything that reads text: the file
// decoders in each encoding, the pane's text, the stream encoder on every
// kernel, the place counter and the pane's test for a line break. The expected
// lines are written here from the rules, not taken from the table.
#include "convert/text/text_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../common/python_reference.h"
#include "convert/conversion_pass.h"
#include "convert/line_list.h"
#include "convert/stream_encoder.h"
#include "convert/text/pane_text.h"
#include "convert/text/text_check.h"
#include "convert/text/text_codec.h"

namespace quorlin {
namespace {

using testing::Utf8;

// Appends the UTF-8 of each code point in turn, using testing::Utf8 for each one.
std::string Utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += Utf8(c);
  return out;
}

// Code points below 0x10000 become one unit and the rest a surrogate pair; U+1F600 leaves 0xF600
// after subtracting 0x10000, whose top bits 0x3D give 0xD83D and whose low ten bits 0x200 give
// 0xDE00.
std::u16string Utf16Of(std::u32string_view text) {
  std::u16string out;
  for (char32_t c : text) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// Writes each unit as two bytes, low byte first when `little`; 0x00E9 becomes E9 00 little-endian
// and 00 E9 big-endian.
std::string BytesOf(const std::u16string& units, bool little) {
  std::string out;
  for (char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// The text in Windows-1252, or nothing when it holds a character the code page lacks.
std::optional<std::string> Cp1252Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // ASCII maps to itself; other characters are looked up through the Python reference, where a
    // negative byte means the code page has no such character.
    const int byte = c < 0x80 ? static_cast<int>(c) : testing::Python().ByteOf(c);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

template <class Unit>
std::basic_string<Unit> Decoded(TextEncoding encoding, const std::string& bytes) {
  TextDecoder<Unit> decoder(encoding);
  // The buffer is sized by MaxOutput for the whole input, then trimmed to the end that Finish
  // returns, after Finish flushes what Feed held back.
  std::basic_string<Unit> out(TextDecoder<Unit>::MaxOutput(bytes.size()), Unit{});
  Unit* end = decoder.Feed(bytes.data(), bytes.size(), out.data());
  out.resize(static_cast<std::size_t>(decoder.Finish(end) - out.data()));
  return out;
}

std::string Streamed(EntityMode mode, TextEncoding encoding, const std::string& bytes,
                     Kernel kernel) {
  StreamEncoder encoder(mode, encoding, kernel);
  // Sized and trimmed the same way as Decoded, so the result holds exactly what Feed and Finish
  // wrote.
  std::string out(StreamEncoder::MaxOutput(bytes.size()), '\0');
  char* end = encoder.Feed(bytes.data(), bytes.size(), out.data());
  out.resize(static_cast<std::size_t>(encoder.Finish(end) - out.data()));
  return out;
}

// Each row is read as UTF-8, as UTF-16 in both byte orders, and as Windows-1252 when every
// character fits the code page.
TEST(TextRules, EveryReaderOfTextFollowsThem) {
  struct Row {
    const char* name;
    std::u32string text;
    std::vector<std::u32string> lines;  // as a pane shows them
    bool ended;                         // the text ended before its last character
  };
  const Row rows[] = {
      {"CR LF is one break", U"a\r\nb", {U"a", U"b"}, false},
      {"a lone CR", U"a\rb", {U"a", U"b"}, false},
      {"a lone LF", U"a\nb", {U"a", U"b"}, false},
      {"LF CR is two breaks", U"a\n\rb", {U"a", U"", U"b"}, false},
      {"CR CR LF is two", U"a\r\r\nb", {U"a", U"", U"b"}, false},
      {"U+2028", U"a\u2028b", {U"a", U"b"}, false},
      {"U+2029", U"a\u2029b", {U"a", U"b"}, false},
      {"U+2028 pairs with nothing", U"a\u2028\nb\r\u2029c", {U"a", U"", U"b", U"", U"c"}, false},
      {"NEL, VT and FF are no breaks", U"a\u0085b\vc\fd", {U"a\u0085b\vc\fd"}, false},
      {"a zero ends the text", std::u32string(U"ab\0cd", 5), {U"ab"}, true},
      {"a zero first", std::u32string(U"\0ab", 3), {U""}, true},
      {"U+FDD0 and U+FDD1 as U+FFFD", U"x\uFDD0y\uFDD1", {U"x\uFFFDy\uFFFD"}, false},
      {"their neighbours are kept",
       U"\uFDCF\uFDD2\uFFFE\uFFFF\U0001F600",
       {U"\uFDCF\uFDD2\uFFFE\uFFFF\U0001F600"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::u32string pane, crlf;
    // Lines are joined with LF for the pane and with CR LF for line lists; the lines a, "" and b
    // give "a\n\nb" and "a\r\n\r\nb".
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
      pane += (i ? U"\n" : U"") + row.lines[i];
      crlf += (i ? U"\r\n" : U"") + row.lines[i];
    }
    const std::string lines = Utf8Of(crlf);
    std::vector<std::pair<TextEncoding, std::string>> inputs = {
        {TextEncoding::Utf8, Utf8Of(row.text)},
        {TextEncoding::Utf16LE, BytesOf(Utf16Of(row.text), true)},
        {TextEncoding::Utf16BE, BytesOf(Utf16Of(row.text), false)}};
    // Rows holding U+2028, U+2029 or U+FDD0, for instance, have no Windows-1252 form and so get no
    // input in it.
    if (const auto bytes = Cp1252Of(row.text)) inputs.push_back({TextEncoding::Cp1252, *bytes});
    // The expected entity output is the CR LF line list run through ConvertLines, so every
    // kernel's stream encoder must match that conversion.
    MemoryLineList list(lines), named;
    ConvertLines(list, named, EntityMode::Named);
    for (const auto& [encoding, bytes] : inputs) {
      SCOPED_TRACE(EncodingName(encoding));
      EXPECT_EQ(Decoded<char>(encoding, bytes), lines);
      EXPECT_EQ(Decoded<char16_t>(encoding, bytes), Utf16Of(pane));
      for (Kernel kernel : RunnableKernels())
        EXPECT_EQ(Streamed(EntityMode::Named, encoding, bytes, kernel), named.Text())
            << KernelName(kernel);
      // Rows whose text a zero cut are left out of the line count.
      if (!row.ended) {
        TextPosition place(encoding);
        place.Advance(bytes);
        EXPECT_EQ(place.Line(), row.lines.size());
      }
    }
    bool cut = false;
    // The pane normalization sets `cut` when a zero stopped the text, which must match the row's
    // `ended`.
    EXPECT_EQ(NormalizePaneText(Utf16Of(row.text), &cut), Utf16Of(pane));
    EXPECT_EQ(cut, row.ended);
    // For cut rows the joined pane text is tested instead of the raw text; a break is expected
    // exactly when the row has more than one line.
    EXPECT_EQ(text_rules::HasBreak(Utf8Of(row.ended ? pane : row.text)), row.lines.size() > 1);
  }
}

}  // namespace
}  // namespace quorlin
