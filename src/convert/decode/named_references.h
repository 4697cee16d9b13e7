#pragma once
// HTML's named character references, looked up by name with a perfect hash
// over the generated table (named_reference_table.h). A name is given without
// its ampersand and with its semicolon when it has one; the 106 legacy names
// that browsers also read without a semicolon are names of their own.
//
//   NamedReferenceText("eacute;") -> "é"     NamedReferenceText("eacute") -> "é"
//   NamedReferenceText("nGt;")    -> "≫⃒" (U+226B U+20D2: two characters)
//   NamedReferenceText("rarr")    -> ""  (only "rarr;" is a name)
#include <cstddef>
#include <string_view>

namespace quorlin {

// The longest name, its semicolon included ("CounterClockwiseContourIntegral;").
inline constexpr std::size_t kLongestReferenceName = 32;
// The longest legacy name ("middot", "plusmn", ...).
inline constexpr std::size_t kLongestLegacyName = 6;
// The most UTF-8 a reference gives: 6 bytes, and at most 6 for every 5 bytes of
// "&name;" ("&nGt;"), so decoded text is never more than 5/4 of its source.
inline constexpr std::size_t kLongestReferenceText = 6;

// The reference's text in UTF-8; empty when HTML has no such name.
std::string_view NamedReferenceText(std::string_view name);

}  // namespace quorlin
