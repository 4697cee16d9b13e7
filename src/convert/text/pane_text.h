#pragma once
// The text the panes hold (UTF-16, one '\n' per line break) and what comes
// into them, without Qt.
//
//   NormalizePaneText(u"a\r\nb\u2029c\0d")   -> u"a\nb\nc", cut
//   AppendUtf8(u"é😀")                       -> "\xc3\xa9\xf0\x9f\x98\x80"
#include <string>
#include <string_view>

namespace quorlin {

// Text that comes into a pane (typed, pasted, dropped, from an input method)
// as the pane holds it: the rules of text_rules.h (`cut` says whether the text
// ended before its last character), each line break one '\n', and a
// surrogate that pairs with nothing read as U+FFFD. Every other character is kept.
std::u16string NormalizePaneText(std::u16string_view text, bool* cut = nullptr);

// Appends the UTF-8 form of UTF-16 text (a lone surrogate as U+FFFD).
void AppendUtf8(std::u16string_view text, std::string& out);

}  // namespace quorlin
