/*
 * Answers whether UTF-8 text holds a line break by searching for the bytes of each break character
 * in the rule table, the ASCII ones in a single pass.
 */
#include "convert/text/text_rules.h"

#include "convert/text/utf8.h"

namespace quorlin::text_rules {

bool HasBreak(std::string_view utf8) {
  char ascii[kAsciiRuledCount];
  std::size_t asciiBreaks = 0;
  for (const unsigned char c : kAsciiRuled)
    if (RuleOf(c) == Rule::kBreak) ascii[asciiBreaks++] = static_cast<char>(c);
  if (utf8.find_first_of(std::string_view(ascii, asciiBreaks)) != std::string_view::npos)
    return true;
  for (const Entry& e : kTable) {
    // ASCII breaks were checked above; each other break (U+2028, U+2029) is searched for as its
    // whole UTF-8 byte sequence.
    if (e.rule != Rule::kBreak || e.character < 128) continue;
    char bytes[4];
    const char* end = EncodeUtf8(e.character, bytes);
    if (utf8.find(std::string_view(bytes, static_cast<std::size_t>(end - bytes))) !=
        std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace quorlin::text_rules
