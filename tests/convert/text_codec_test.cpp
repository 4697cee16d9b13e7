// The decoders: decoding in pieces cut anywhere gives what decoding the whole
// gives, in each encoding, for both kinds of text.
#include "convert/text/text_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/text/pane_text.h"

namespace quorlin {
namespace {

TEST(TextDecoder, DecodingInPiecesEqualsDecodingWhole) {
  // Each sample is read in all four encodings, so bytes shaped for one encoding also exercise how
  // the others treat stray or incomplete input.
  const std::string samples[] = {
      "a\r\nb\r\rc\n\rd\r\n\r\ne\r\xe9\x80",
      "a\r\n\xc3\xa9\xe2\x80\xa8\r\xe2\x80\xa9\n\xf0\x9f\x98\x80\xe9\xe2\x82\r\xc3",
      std::string("a\0\r\0\n\0\x3d\xd8\x00\xde\x28\x20\r\0\0\xdc\x3d\xd8z\0", 20),
  };
  const TextEncoding encodings[] = {TextEncoding::Cp1252, TextEncoding::Utf8, TextEncoding::Utf16LE,
                                    TextEncoding::Utf16BE};
  for (const std::string& raw : samples) {
    for (TextEncoding encoding : encodings) {
      // The whole-buffer decode is the reference; its lines end in CR LF, as the comparison below
      // relies on.
      const std::string whole = DecodeText(encoding, raw);
      std::u16string pane(TextDecoder<char16_t>::MaxOutput(raw.size()), u'\0');
      TextDecoder<char16_t> paneDecoder(encoding);
      char16_t* paneEnd = paneDecoder.Feed(raw.data(), raw.size(), pane.data());
      // Finish flushes any bytes the last Feed held back as an incomplete sequence, and its
      // returned end pointer gives the length.
      pane.resize(static_cast<std::size_t>(paneDecoder.Finish(paneEnd) - pane.data()));
      std::string paneAsLines;
      AppendUtf8(pane, paneAsLines);
      std::string paneCrlf;
      // Pane text turned into UTF-8 ends lines with LF, so each LF becomes CR LF before matching
      // the line text.
      for (char c : paneAsLines) paneCrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      EXPECT_EQ(paneCrlf, whole) << "pane text and line text differ";
      for (std::size_t cut1 = 0; cut1 <= raw.size(); ++cut1) {
        // Stepping by 3 keeps the number of three-piece splits small while every first cut is
        // still tried; when cut2 equals cut1, the middle piece is empty.
        for (std::size_t cut2 = cut1; cut2 <= raw.size(); cut2 += 3) {
          TextDecoder<char> decoder(encoding);
          std::string out(TextDecoder<char>::MaxOutput(raw.size()) + 48, '\0');
          // Each Feed returns the end of what it wrote, and the next piece continues from there,
          // so a sequence split between pieces must be carried inside the decoder.
          char* d = decoder.Feed(raw.data(), cut1, out.data());
          d = decoder.Feed(raw.data() + cut1, cut2 - cut1, d);
          d = decoder.Feed(raw.data() + cut2, raw.size() - cut2, d);
          out.resize(static_cast<std::size_t>(decoder.Finish(d) - out.data()));
          ASSERT_EQ(out, whole) << "cuts at " << cut1 << ", " << cut2;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorlin
