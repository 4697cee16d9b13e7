#pragma once
// What the program does with the characters that are not plain text, written
// once. The file decoders, the stream encoder, the panes and the kernels' byte
// tables all read this table: a rule changes here and nowhere else.
//
//   CR, LF, U+2028, U+2029   a line break each; CR followed by LF is one break
//   U+0000                   the text ends before it
//   U+FDD0, U+FDD1           read as U+FFFD: Qt's document marks its frames
//                            with them, so a pane cannot hold them, and
//                            quorlin-cli reads the text as the panes hold it
//
//   "a\r\nb\rc\nd"    -> lines "a", "b", "c", "d"     "a\n\rb" -> "a", "", "b"
//   "a\u2029b"        -> lines "a", "b"               "ab\0cd" -> "ab"
//   "\uFDD0"          -> "\uFFFD"                     "\u0085" (NEL) is kept
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorlin::text_rules {

enum class Rule : std::uint8_t {
  kKeep,     // plain text
  kBreak,    // a line break
  kEnd,      // the text ends before it
  kReplace,  // read as kReplacement
};

struct Entry {
  char32_t character;
  Rule rule;
};

inline constexpr Entry kTable[] = {
    {U'\0', Rule::kEnd},         {U'\n', Rule::kBreak},     {U'\r', Rule::kBreak},
    {U'\u2028', Rule::kBreak},   {U'\u2029', Rule::kBreak}, {U'\uFDD0', Rule::kReplace},
    {U'\uFDD1', Rule::kReplace},
};
inline constexpr char32_t kReplacement = U'\uFFFD';
// A break followed by this one is a single break (CR LF).
inline constexpr char32_t kPairFirst = U'\r';
inline constexpr char32_t kPairSecond = U'\n';

// The table read once per character: ASCII by a 128-entry lookup, the rest
// by a scan that characters below the lowest entry above ASCII skip.
inline constexpr std::array<Rule, 128> kAsciiRules = [] {
  std::array<Rule, 128> rules{};
  for (const Entry& e : kTable)
    if (e.character < 128) rules[e.character] = e.rule;
  return rules;
}();
inline constexpr char32_t kLowestAboveAscii = [] {
  char32_t lowest = 0x110000;
  for (const Entry& e : kTable)
    if (e.character >= 128 && e.character < lowest) lowest = e.character;
  return lowest;
}();

constexpr Rule RuleOf(char32_t c) {
  if (c < 128) return kAsciiRules[c];
  if (c < kLowestAboveAscii) return Rule::kKeep;
  for (const Entry& e : kTable)
    if (e.character == c) return e.rule;
  return Rule::kKeep;
}

// The ASCII characters with a rule, for scanners that skip plain bytes.
inline constexpr std::size_t kAsciiRuledCount = [] {
  std::size_t n = 0;
  for (const Entry& e : kTable) n += e.character < 128;
  return n;
}();
inline constexpr std::array<unsigned char, kAsciiRuledCount> kAsciiRuled = [] {
  std::array<unsigned char, kAsciiRuledCount> bytes{};
  std::size_t n = 0;
  for (const Entry& e : kTable)
    if (e.character < 128) bytes[n++] = static_cast<unsigned char>(e.character);
  return bytes;
}();

// The character that ends the text. Readers find it with memchr, so it is ASCII.
inline constexpr char32_t kTextEnd = [] {
  for (const Entry& e : kTable)
    if (e.rule == Rule::kEnd) return e.character;
  return char32_t{0x110000};
}();
static_assert(kTextEnd < 128, "the readers look for the end of the text byte by byte");
static_assert(RuleOf(kPairFirst) == Rule::kBreak && RuleOf(kPairSecond) == Rule::kBreak);

// Whether UTF-8 text holds a line break (a line that would be several in a pane).
bool HasBreak(std::string_view utf8);

}  // namespace quorlin::text_rules
