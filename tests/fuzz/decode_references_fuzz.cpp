// The streaming decoder of character references, fed in pieces whose sizes come
// from the first byte, against a reference written apart: at each '&' the
// longest prefix of the text that the table knows as a name (every length
// tried, longest first), or a number read digit by digit. The output must also
// fit the room MaxOutput promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/decode/named_references.h"
#include "convert/decode/reference_decoder.h"
#include "convert/text/cp1252.h"
#include "convert/text/utf8.h"
#include "fuzz_support.h"

using quorlin::fuzz::ByteReader;
using quorlin::fuzz::Check;

namespace {

// The number at s[i] ('&', '#'), or false when no digit follows.
bool ReadNumber(std::string_view s, std::size_t& i, std::string& out) {
  std::size_t at = i + 2;
  const bool hex = at < s.size() && (s[at] == 'x' || s[at] == 'X');
  at += hex ? 1 : 0;
  const std::string digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
  const std::size_t first = at;
  std::uint64_t value = 0;
  for (; at < s.size() && digits.find(s[at]) != std::string::npos; ++at) {
    const auto d = static_cast<std::uint64_t>(std::stoi(std::string(1, s[at]), nullptr, 16));
    value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + d, 0xFFFFFFFF);
  }
  if (at == first) return false;
  char32_t c = value > 0x10FFFF || value == 0 || (value >= 0xD800 && value <= 0xDFFF)
                   ? 0xFFFD
                   : static_cast<char32_t>(value);
  if (c >= 0x80 && c <= 0x9F) c = quorlin::Cp1252ToUnicode(static_cast<unsigned char>(c));
  char text[4];
  out.append(text, quorlin::EncodeUtf8(c, text));
  i = at < s.size() && s[at] == ';' ? at + 1 : at;
  return true;
}

std::string Reference(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
    } else if (i + 1 < s.size() && s[i + 1] == '#') {
      if (!ReadNumber(s, i, out)) out += s[i++];
    } else {
      std::size_t length = std::min(quorlin::kLongestReferenceName, s.size() - i - 1);
      while (length > 0 && quorlin::NamedReferenceText(s.substr(i + 1, length)).empty()) --length;
      out += length > 0 ? quorlin::NamedReferenceText(s.substr(i + 1, length)) : "&";
      i += 1 + length;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  std::uint32_t state = in.Byte() * 2654435761u + 1;
  const std::string_view text = in.Rest();

  quorlin::ReferenceDecoder decoder;
  std::string out;
  std::vector<char> buffer;
  for (std::string_view rest = text; !rest.empty();) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(rest.size(), (state >> 16) % 41 + 1);
    const std::size_t room = quorlin::ReferenceDecoder::MaxOutput(n);
    buffer.assign(room, '\0');
    char* end = decoder.Feed(rest.data(), n, buffer.data());
    Check(end <= buffer.data() + room, "output within MaxOutput", text);
    out.append(buffer.data(), end);
    rest.remove_prefix(n);
  }
  buffer.assign(quorlin::ReferenceDecoder::MaxOutput(0), '\0');
  out.append(buffer.data(), decoder.Finish(buffer.data()));
  const std::string expected = Reference(text);
  Check(out == expected, "decoded in pieces", text, out, expected);
  return 0;
}
