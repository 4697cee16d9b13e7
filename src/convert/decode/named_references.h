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
#include <cstdint>
#include <string_view>

namespace quorlin {

// The longest name, its semicolon included ("CounterClockwiseContourIntegral;").
inline constexpr std::size_t kLongestReferenceName = 32;
// The longest legacy name ("middot", "plusmn", ...).
inline constexpr std::size_t kLongestLegacyName = 6;
// The most UTF-8 a reference gives: 6 bytes, and at most 6 for every 5 bytes of
// "&name;" ("&nGt;"), so decoded text is never more than 5/4 of its source.
inline constexpr std::size_t kLongestReferenceText = 6;

// The text after an ampersand, read once as the lookup reads names (up to
// kLongestReferenceName bytes), so that the names it may begin with, of any
// length, are looked up without reading it again.
//   NamedReferenceKey key(p, end);   // p: "eacute; ..."
//   key.Text(7) -> "é"   key.Text(6) -> "é" (legacy)   key.Text(5) -> ""
class NamedReferenceKey {
 public:
  NamedReferenceKey(const char* p, const char* end);
  // The text of the reference named by the first `length` bytes (1 to
  // kLongestReferenceName, no more than were there); empty when none is.
  std::string_view Text(std::size_t length) const;

 private:
  std::uint64_t word_[kLongestReferenceName / 8];  // little-endian, zeros after the text
};

// The reference's text in UTF-8; empty when HTML has no such name.
std::string_view NamedReferenceText(std::string_view name);

}  // namespace quorlin
