#include "convert/decode/named_references.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/decode/named_reference_table.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

using detail::kNamedReferenceRows;
using detail::kNamedReferenceSeeds;

// A name as the hash and the comparison read it: four little-endian 64-bit
// words, zeros after the name.
struct NameWords {
  std::uint64_t word[4];
};
static_assert(kLongestReferenceName == sizeof(NameWords));
static_assert(std::endian::native == std::endian::little,
              "the generator's words are little-endian");

constexpr NameWords WordsOf(std::string_view name) {
  NameWords words{};
  for (std::size_t i = 0; i < name.size(); ++i)
    words.word[i / 8] |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i % 8));
  return words;
}

// The generator's hash (scripts/make_named_references.py): each word times its
// own odd factor, xored with the length. Its top bits choose the bucket; xored
// with the bucket's seed and multiplied again, its top bits choose the slot.
constexpr std::uint64_t NameHash(const NameWords& words, std::size_t length) {
  std::uint64_t h = length;
  for (int i = 0; i < 4; ++i) h ^= words.word[i] * detail::kNamedReferenceWordFactors[i];
  return h;
}

constexpr std::uint32_t SlotOf(const NameWords& words, std::size_t length) {
  const std::uint64_t h = NameHash(words, length);
  const std::uint64_t seed = kNamedReferenceSeeds[h >> (64 - detail::kNamedReferenceBucketBits)];
  return static_cast<std::uint32_t>(
      ((h ^ seed * detail::kNamedReferenceSeedFactor) * detail::kNamedReferenceSlotFactor) >>
      (64 - detail::kNamedReferenceSlotBits));
}

// A row as the lookup reads it: the name and its text side by side.
struct Entry {
  NameWords name;
  char text[kLongestReferenceText];
  std::uint8_t nameLength;
  std::uint8_t textLength;
};

constexpr std::size_t kRowCount = std::size(kNamedReferenceRows);

struct Index {
  std::array<Entry, kRowCount> entries{};
  std::array<std::uint16_t, 1 << detail::kNamedReferenceSlotBits> slot{};  // row + 1; 0: none
  bool perfect = true;  // no two names share a slot
  bool fits = true;     // every name and text fits its field, in the ratio the header gives
  std::size_t legacy = 0;
};

constexpr Index BuildIndex() {
  Index index;
  for (std::size_t row = 0; row < kRowCount; ++row) {
    const std::string_view name = kNamedReferenceRows[row].name;
    Entry& entry = index.entries[row];
    char text[8] = {};
    char* end = EncodeUtf8(kNamedReferenceRows[row].first, text);
    if (kNamedReferenceRows[row].second != 0)
      end = EncodeUtf8(kNamedReferenceRows[row].second, end);
    const auto textLength = static_cast<std::size_t>(end - text);
    if (name.size() > kLongestReferenceName || textLength > kLongestReferenceText ||
        textLength * 5 > (name.size() + 1) * 6) {
      index.fits = false;
      continue;
    }
    entry.name = WordsOf(name);
    for (std::size_t i = 0; i < textLength; ++i) entry.text[i] = text[i];
    entry.nameLength = static_cast<std::uint8_t>(name.size());
    entry.textLength = static_cast<std::uint8_t>(textLength);
    if (name.back() != ';') {
      ++index.legacy;
      if (name.size() > kLongestLegacyName) index.fits = false;
    }
    std::uint16_t& slot = index.slot[SlotOf(entry.name, name.size())];
    if (slot != 0) index.perfect = false;
    slot = static_cast<std::uint16_t>(row + 1);
  }
  return index;
}

constexpr Index kIndex = BuildIndex();

static_assert(kIndex.perfect, "the seeds do not give every name a slot of its own");
static_assert(kIndex.fits, "a name or a text is longer than named_references.h says");
static_assert(kRowCount == 2231 && kIndex.legacy == 106);

// For each length, the bits of the words that a name of that length covers.
constexpr auto kPrefixMasks = [] {
  std::array<NameWords, kLongestReferenceName + 1> masks{};
  for (std::size_t length = 0; length <= kLongestReferenceName; ++length)
    for (std::size_t i = 0; i < length; ++i) masks[length].word[i / 8] |= 0xFFull << (8 * (i % 8));
  return masks;
}();

}  // namespace

NamedReferenceKey::NamedReferenceKey(const char* p, const char* end) {
  if (end - p >= static_cast<std::ptrdiff_t>(sizeof word_)) {
    std::memcpy(word_, p, sizeof word_);
  } else {
    std::memset(word_, 0, sizeof word_);
    std::memcpy(word_, p, static_cast<std::size_t>(end - p));
  }
}

std::string_view NamedReferenceKey::Text(std::size_t length) const {
  const NameWords& mask = kPrefixMasks[length];
  NameWords words;
  for (std::size_t i = 0; i < 4; ++i) words.word[i] = word_[i] & mask.word[i];
  const std::uint16_t row = kIndex.slot[SlotOf(words, length)];
  if (row == 0) return {};
  const Entry& entry = kIndex.entries[row - 1];
  const NameWords& known = entry.name;
  if (entry.nameLength != length || known.word[0] != words.word[0] ||
      known.word[1] != words.word[1] || known.word[2] != words.word[2] ||
      known.word[3] != words.word[3])
    return {};
  return {entry.text, entry.textLength};
}

std::string_view NamedReferenceText(std::string_view name) {
  if (name.empty() || name.size() > kLongestReferenceName) return {};
  return NamedReferenceKey(name.data(), name.data() + name.size()).Text(name.size());
}

}  // namespace quorlin
