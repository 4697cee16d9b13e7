#include "convert/decode/named_references.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "convert/decode/named_reference_table.h"
#include "convert/text/utf8.h"

namespace quorlin {
namespace {

using detail::kNamedReferenceBuckets;
using detail::kNamedReferenceRows;
using detail::kNamedReferenceSeeds;
using detail::kNamedReferenceSlots;

// The generator's hash (scripts/make_named_references.py): FNV-1a from a
// seeded start, then a final mix, since the low bits choose the slot.
constexpr std::uint32_t NameHash(std::string_view name, std::uint32_t seed) {
  std::uint32_t h = 0x811C9DC5u ^ seed;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return h;
}

constexpr std::uint32_t SlotOf(std::string_view name) {
  const std::uint32_t seed = kNamedReferenceSeeds[NameHash(name, 0) % kNamedReferenceBuckets];
  return NameHash(name, seed) % kNamedReferenceSlots;
}

// A row as the lookup reads it: the name and its text side by side.
struct Entry {
  char name[kLongestReferenceName];
  char text[kLongestReferenceText];
  std::uint8_t nameLength;
  std::uint8_t textLength;
};

constexpr std::size_t kRowCount = std::size(kNamedReferenceRows);

struct Index {
  std::array<Entry, kRowCount> entries{};
  std::array<std::uint16_t, kNamedReferenceSlots> slot{};  // row + 1; 0: no name here
  bool perfect = true;                                     // no two names share a slot
  bool fits = true;  // every name and text fits its field, in the ratio the header gives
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
    for (std::size_t i = 0; i < name.size(); ++i) entry.name[i] = name[i];
    for (std::size_t i = 0; i < textLength; ++i) entry.text[i] = text[i];
    entry.nameLength = static_cast<std::uint8_t>(name.size());
    entry.textLength = static_cast<std::uint8_t>(textLength);
    if (name.back() != ';') {
      ++index.legacy;
      if (name.size() > kLongestLegacyName) index.fits = false;
    }
    std::uint16_t& slot = index.slot[SlotOf(name)];
    if (slot != 0) index.perfect = false;
    slot = static_cast<std::uint16_t>(row + 1);
  }
  return index;
}

constexpr Index kIndex = BuildIndex();
static_assert(kIndex.perfect, "the seeds do not give every name a slot of its own");
static_assert(kIndex.fits, "a name or a text is longer than named_references.h says");
static_assert(kRowCount == 2231 && kIndex.legacy == 106);

}  // namespace

std::string_view NamedReferenceText(std::string_view name) {
  if (name.empty() || name.size() > kLongestReferenceName) return {};
  const std::uint16_t row = kIndex.slot[SlotOf(name)];
  if (row == 0) return {};
  const Entry& entry = kIndex.entries[row - 1];
  if (entry.nameLength != name.size() || std::memcmp(entry.name, name.data(), name.size()) != 0)
    return {};
  return {entry.text, entry.textLength};
}

}  // namespace quorlin
