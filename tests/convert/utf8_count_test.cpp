// The counts the reader decides on, on every kernel, against a lenient reading
// written apart from the engine (tests/fuzz/fuzz_support.h): text of every
// shape, at every alignment, and the scan for the end of the text with it.
#include "convert/text/utf8_count.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../fuzz/fuzz_support.h"

namespace quorlin {
namespace {

Utf8Count Model(std::string_view text) {
  Utf8Count count;
  for (const fuzz::Item& item : fuzz::ReadLeniently(text)) {
    count.stray += item.byte;
    count.multiByte += !item.byte && item.value >= 0x80;
  }
  return count;
}

bool ModelMayHold(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0xC2 && (text[i + 1] & 0xC0) == 0x80) return true;
  return false;
}

// Prose-like UTF-8 and Windows-1252, sequences of every kind valid or not,
// and random bytes, each cut anywhere.
std::string Shaped(std::mt19937& random, std::size_t size) {
  const std::string pieces[] = {"a",
                                " ",
                                "\xc3\xa9",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\xe9",
                                "\xe9\xe8",
                                "\xc3",
                                "\xe2\x82",
                                "\xf0\x9f\x98",
                                "\x80",
                                "\xc0\xaf",
                                "\xe0\x9f\xbf",
                                "\xed\xa0\x80",
                                "\xf4\x90\x80\x80",
                                "\xef\xbf\xbf",
                                "\xf4\x8f\xbf\xbf",
                                "\xf0\x90\x80\x80",
                                "\xdf\xbf",
                                "\xff"};
  std::string out;
  while (out.size() < size) {
    if (random() % 4 == 0)
      out += static_cast<char>(random() % 256);
    else
      out += pieces[random() % std::size(pieces)];
  }
  return out;
}

TEST(Utf8Count, EveryKernelCountsAsALenientReading) {
  std::mt19937 random(29);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = Shaped(random, random() % 400);
    for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      if (from > text.size()) continue;
      const std::string_view part = std::string_view(text).substr(from);
      const Utf8Count want = Model(part);
      const std::size_t zero = std::min(part.find('\0'), part.size());
      for (Kernel kernel : RunnableKernels()) {
        const Utf8Count got = CountUtf8(part, kernel);
        ASSERT_EQ(got.multiByte, want.multiByte) << KernelName(kernel) << " round " << round;
        ASSERT_EQ(got.stray, want.stray) << KernelName(kernel) << " round " << round;
        const TextScan scan = ScanText(part, kernel);
        ASSERT_EQ(scan.end, zero) << KernelName(kernel) << " round " << round;
        ASSERT_EQ(scan.mayHoldMultiByte, ModelMayHold(part.substr(0, zero)))
            << KernelName(kernel) << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace quorlin
