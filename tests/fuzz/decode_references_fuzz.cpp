// The streaming decoder of character references, fed in pieces whose sizes come
// from the first byte, against a reference written apart: at each '&' the
// longest prefix that the table knows as a name (every length tried), or a
// number read digit by digit. The output must fit the room MaxOutput promises.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/decode/named_references.h"
#include "convert/decode/reference_decoder.h"
#include "convert/text/cp1252.h"
#include "convert/text/utf8.h"
#include "fuzz_support.h"

namespace {

std::string Reference(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const bool hex = s.substr(i, 3) == "&#x" || s.substr(i, 3) == "&#X";
    const std::string digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    std::size_t at = i + (hex ? 3 : 2), length = quorlin::kLongestReferenceName;
    std::uint64_t value = 0;
    for (std::size_t d;
         s.substr(i, 2) == "&#" && at < s.size() && (d = digits.find(s[at])) != std::string::npos;
         ++at)
      value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + (d < 16 ? d : d - 6), 0xFFFFFFFF);
    if (s[i] != '&') {
      out += s[i++];
    } else if (at > i + (hex ? 3 : 2)) {  // a number
      if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
      if (value >= 0x80 && value <= 0x9F) value = quorlin::Cp1252ToUnicode(value & 0xFF);
      char text[4];
      out.append(text, quorlin::EncodeUtf8(static_cast<char32_t>(value), text));
      i = at < s.size() && s[at] == ';' ? at + 1 : at;
    } else {
      length = std::min(length, s.size() - i - 1);
      while (length > 0 && quorlin::NamedReferenceText(s.substr(i + 1, length)).empty()) --length;
      out += length > 0 ? quorlin::NamedReferenceText(s.substr(i + 1, length)) : "&";
      i += 1 + length;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorlin::fuzz::ByteReader in(data, size);
  std::uint32_t state = in.Byte() * 2654435761u + 1;
  const std::string_view text = in.Rest();
  quorlin::ReferenceDecoder decoder;
  std::string out;
  std::vector<char> buffer;  // exactly MaxOutput: the sanitizers see a byte beyond
  for (std::string_view rest = text; !rest.empty();) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(rest.size(), (state >> 16) % 41 + 1);
    buffer.assign(quorlin::ReferenceDecoder::MaxOutput(n), '\0');
    out.append(buffer.data(), decoder.Feed(rest.data(), n, buffer.data()));
    rest.remove_prefix(n);
  }
  buffer.assign(quorlin::ReferenceDecoder::MaxOutput(0), '\0');
  out.append(buffer.data(), decoder.Finish(buffer.data()));
  const std::string expected = Reference(text);
  quorlin::fuzz::Check(out == expected, "decoded in pieces", text, out, expected);
  return 0;
}
