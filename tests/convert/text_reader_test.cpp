// Reading files and pipes through the one loop (ReadText): the encoding
// decided from the bytes, the text cut at its end, pieces that cut no
// character, refusals with their place, a regular file judged whole and a pipe
// on its sample, progress and stopping. Expected texts come from
// tests/cli/reference.py, a reading written apart from the engine on Python's
// codecs.
#include "convert/text/text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../common/temp_files.h"
#include "../fuzz/fuzz_support.h"
#include "convert/exceptions.h"
#include "convert/text/text_file.h"

namespace quorlin {
namespace {

using testing::TempDir;
using testing::WriteRaw;

// How the bytes reach the loop: a regular file read by a consumer that cannot
// start over (so the rest is judged or checked ahead), the same read by
// ReadTextFile's consumer, which can (started over at most once), or a pipe.
enum class Source { File, FileOnce, Pipe };
constexpr Source kSources[] = {Source::File, Source::FileOnce, Source::Pipe};
const char* Name(Source s) {
  return s == Source::File ? "file" : s == Source::FileOnce ? "file read once" : "pipe";
}

// Whether a character valid in `encoding` starts in `before` and ends in `after`.
bool Straddles(std::string_view before, std::string_view after, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
    if (before.size() % 2 != 0) return true;
    if (before.size() < 2 || after.size() < 2) return false;
    const auto unit = [encoding](std::string_view u) {
      const auto a = static_cast<unsigned char>(u[0]), b = static_cast<unsigned char>(u[1]);
      return encoding == TextEncoding::Utf16LE ? (a | b << 8) : (a << 8 | b);
    };
    const unsigned last = unit(before.substr(before.size() - 2)), first = unit(after);
    return last >= 0xD800 && last <= 0xDBFF && first >= 0xDC00 && first <= 0xDFFF;
  }
  for (std::size_t k = 1; k <= 3 && k <= before.size(); ++k) {
    const std::string joined =
        std::string(before.substr(before.size() - k)).append(after.substr(0, 3));
    char32_t cp = 0;
    if (fuzz::ValidSequence(joined, 0, cp) > k) return true;
  }
  return false;
}

// Decodes what it takes into line-list text, and notes pieces that cut a character.
class Collector : public TextConsumer {
 public:
  explicit Collector(bool canStartOver) : canStartOver_(canStartOver) {}
  bool CanStartOver() const override { return canStartOver_; }
  void Begin(TextEncoding encoding) override {
    ++begins;
    text.clear();
    decoder_ = TextDecoder<char>(encoding);
    encoding_ = encoding;
    previous_.clear();
  }
  bool Take(std::string_view piece, const ReadProgress&) override {
    cutPieces += Straddles(previous_, piece, encoding_);
    previous_ = std::string(piece);
    out_.resize(TextDecoder<char>::MaxOutput(piece.size()));
    text.append(out_.data(), decoder_.Feed(piece.data(), piece.size(), out_.data()));
    return true;
  }
  void End() override {
    out_.resize(TextDecoder<char>::MaxOutput(0));
    text.append(out_.data(), decoder_.Finish(out_.data()));
  }
  const InvalidBytes& Invalid() const override { return decoder_.Invalid(); }

  std::string text;
  int begins = 0;
  int cutPieces = 0;

 private:
  bool canStartOver_;
  TextEncoding encoding_ = TextEncoding::Cp1252;
  TextDecoder<char> decoder_{TextEncoding::Cp1252};
  std::string previous_;
  std::vector<char> out_;
};

struct Loaded {
  std::string text;  // as line lists hold it
  LoadReport report;
  std::string error;  // the message of an EEncodingError
  int begins = 0;
  int cutPieces = 0;
};

// Reads `bytes` from a pipe fed by a thread of its own.
LoadReport ReadPipe(const std::string& bytes, Collector& collector,
                    const TextReadOptions& options) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe");
  std::thread writer([bytes, out = ends[1]] {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t n = ::write(out, rest.data(), rest.size());
      if (n <= 0) break;  // the reader stopped early
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(out);
  });
  struct Closer {
    int fd;
    std::thread& writer;
    ~Closer() {
      ::close(fd);
      writer.join();
    }
  } closer{ends[0], writer};
  TextSource source(ends[0], "tube");
  return ReadText(source, collector, options);
}

Loaded Load(Source source, const std::string& bytes, TextReadOptions options = {}) {
  ::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  WriteRaw(dir / "in.txt", bytes);
  Loaded loaded;
  Collector collector(source != Source::File);
  try {
    if (source == Source::Pipe) {
      loaded.report = ReadPipe(bytes, collector, options);
    } else if (source == Source::FileOnce) {
      loaded.text = ReadTextFile(dir / "in.txt", &loaded.report, options);
      loaded.begins = 1 + loaded.report.readTwice;
      return loaded;
    } else {
      TextSource file(dir / "in.txt");
      loaded.report = ReadText(file, collector, options);
    }
  } catch (const EEncodingError& e) {
    loaded.error = e.Message();
  }
  loaded.text = collector.text;
  loaded.begins = collector.begins;
  loaded.cutPieces = collector.cutPieces;
  return loaded;
}

// What reference.py reads from the bytes, with its flags; "" when it refuses them.
std::string ReferenceText(const std::string& bytes, const std::string& flags = "") {
  TempDir dir;
  WriteRaw(dir / "in.txt", bytes);
  const std::string script = QUORLIN_REFERENCE;  // tests/CMakeLists.txt
  const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command =
      std::string(python) + " " + script + " --text " + flags + " " + (dir / "in.txt");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "<no python>";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : "";
}

std::string Utf16(const std::u16string& text, bool little) {
  std::string out;
  for (char16_t u : text) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// The rules of the decision, one file each; the text each gives comes from Python.
TEST(TextReader, DecidesTheEncodingFromTheBytes) {
  using E = TextEncoding;
  struct Row {
    const char* name;
    std::string file;
    E encoding;
    std::uint64_t strays;
    TextPlace first;
  };
  const std::string near64k(65534, 'a');
  const Row rows[] = {
      {"a stray byte first", "\xe9t\xc3\xa9 d\xc3\xa9j\xc3\xa0 vu", E::Utf8, 1, {1, 1}},
      {"a stray byte inside",
       "D\xc3\xa9j\xc3\xa0 vu, caf\xc3\xa9\r\nisol\xe9\r\n",
       E::Utf8,
       1,
       {2, 5}},
      {"a stray byte last", "caf\xc3\xa9 \xc3\xa0 \xe9", E::Utf8, 1, {1, 8}},
      {"across a 64 KB read", near64k + "\xc3\xa9\xe9\xc3\xa9", E::Utf8, 1, {1, 65536}},
      {"three strays", "\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xb4 \xe9\xe8\xe0", E::Utf8, 3, {1, 6}},
      {"Windows-1252 with a valid pair", "\xc3\xa9t\xe9 \xe0 la plage", E::Cp1252, 0, {}},
      {"as many strays as characters", "\xc3\xa9 \xe9", E::Cp1252, 0, {}},
      {"valid UTF-8", "caf\xc3\xa9 \xe2\x82\xac\r\n", E::Utf8, 0, {}},
      {"ASCII", "plain\r\n", E::Cp1252, 0, {}},
      {"UTF-16 LE without a mark", Utf16(u"Lettre été\r\n", true), E::Utf16LE, 0, {}},
      {"UTF-16 BE without a mark", Utf16(u"Lettre été\r\n", false), E::Utf16BE, 0, {}},
      {"UTF-16 LE, Cyrillic", Utf16(u"Привет мир\r\n", true), E::Utf16LE, 0, {}},
      {"UTF-16, two characters", Utf16(u"é\n", true), E::Utf16LE, 0, {}},
      {"UTF-16, one character", Utf16(u"L", true), E::Cp1252, 0, {}},
      {"UTF-16 of an odd length", Utf16(u"Lettre", true) + "!", E::Cp1252, 0, {}},
      {"UTF-16 with a lone surrogate",
       std::string("a\0b\0\0\xd8"
                   "c\0",
                   8),
       E::Cp1252,
       0,
       {}},
      {"a zero byte ends the text", std::string("abc\0", 4), E::Cp1252, 0, {}},
      {"a zero byte first", std::string("\0abc", 4), E::Cp1252, 0, {}},
      {"UTF-16 LE with a mark", "\xff\xfe" + Utf16(u"P\xe9\r\n\x2028x", true), E::Utf16LE, 0, {}},
      {"UTF-8 mark",
       "\xef\xbb\xbf"
       "abc\n",
       E::Utf8,
       0,
       {}},
  };
  for (const Row& row : rows) {
    const std::string expected = ReferenceText(row.file);
    for (Source source : kSources) {
      for (std::size_t piece : {std::size_t{1}, std::size_t{5}, kTextPieceSize}) {
        if (piece == 1 && row.file.size() > 1000) continue;
        TextReadOptions options;
        options.pieceSize = piece;
        const Loaded got = Load(source, row.file, options);
        SCOPED_TRACE(std::string(row.name) + ", " + Name(source) + ", pieces of " +
                     std::to_string(piece));
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.text, expected);
        EXPECT_EQ(got.report.encoding, row.encoding);
        EXPECT_EQ(got.report.strayBytes, row.strays);
        EXPECT_EQ(got.report.firstStray.line, row.first.line);
        EXPECT_EQ(got.report.firstStray.column, row.first.column);
        EXPECT_EQ(got.cutPieces, 0);
        EXPECT_EQ(got.begins, 1);
      }
    }
  }
}

// A character of four bytes at every place against reads of every small size
// and around a whole piece: no piece ever ends inside it.
TEST(TextReader, PiecesNeverCutACharacter) {
  const std::string emoji = "\xf0\x9f\x98\x80";  // U+1F600
  for (std::size_t lead = 0; lead < 5; ++lead) {
    std::string utf8(lead, 'a');
    for (int i = 0; i < 40; ++i) utf8 += emoji + std::string(i % 3, 'b');
    const std::string utf16 =
        "\xff\xfe" + Utf16(std::u16string(lead, u'a') + u"\U0001F600b\U0001F600", true);
    for (std::size_t piece = 1; piece <= 9; ++piece) {
      TextReadOptions options;
      options.pieceSize = piece;
      for (Source source : {Source::File, Source::Pipe}) {
        const Loaded a = Load(source, utf8, options);
        EXPECT_EQ(a.cutPieces, 0) << "UTF-8, lead " << lead << ", pieces of " << piece;
        EXPECT_EQ(a.text, utf8);
        const Loaded b = Load(source, utf16, options);
        EXPECT_EQ(b.cutPieces, 0) << "UTF-16, lead " << lead << ", pieces of " << piece;
        EXPECT_EQ(b.report.encoding, TextEncoding::Utf16LE);
      }
    }
  }
  // The same around whole pieces of the real size.
  for (std::size_t shift = 0; shift < 4; ++shift) {
    std::string big(kTextPieceSize - 4 + shift, 'a');
    for (int i = 0; i < 8; ++i) big += emoji;
    const Loaded got = Load(Source::File, big);
    EXPECT_EQ(got.cutPieces, 0) << "shift " << shift;
    EXPECT_EQ(got.text, big);
  }
}

// A regular file is judged on all of its text, started over once when a
// consumer can, weighed ahead when it cannot; a pipe on its sample. With a
// sample of 64 bytes, Python reads the same bytes under the same rules.
TEST(TextReader, FileJudgedWholePipeOnItsSample) {
  using E = TextEncoding;
  const std::string x(80, 'x');
  struct Row {
    const char* name;
    std::string file;
    E whole;  // what all of the text decides
    E pipe;   // what the first 64 bytes decide
    bool restart;
    std::uint64_t column;  // of the first stray byte in UTF-8
  };
  const Row rows[] = {
      {"UTF-8 first, then more stray bytes", "caf\xc3\xa9 " + x + "\xe9\xe8\xe0 \xe9", E::Cp1252,
       E::Utf8, true, 86},
      {"Windows-1252 first, then more UTF-8", "\xe9t\xe9 " + x + "\xc3\xa9\xc3\xa9\xc3\xa9",
       E::Utf8, E::Cp1252, true, 1},
      {"UTF-8 throughout, a stray byte late", "caf\xc3\xa9 " + x + "\xe9 \xc3\xa9\xc3\xa9", E::Utf8,
       E::Utf8, false, 86},
      {"more stray bytes than the sample's characters, fewer than all",
       "\xc3\xa9\xc3\xa9 \xe9" + x + "\xe9\xe8 \xc3\xa9\xc3\xa9", E::Utf8, E::Utf8, false, 4},
      {"Windows-1252 throughout", "\xe9t\xe9 " + x + "\xe0 \xe8", E::Cp1252, E::Cp1252, false, 0},
  };
  TextReadOptions options;
  options.sampleSize = 64;
  options.pieceSize = 16;
  for (const Row& row : rows) {
    const std::string file = ReferenceText(row.file, "--sample=64");
    const std::string pipe = ReferenceText(row.file, "--sample=64 --pipe");
    for (Source source : kSources) {
      SCOPED_TRACE(std::string(row.name) + ", " + Name(source));
      const Loaded got = Load(source, row.file, options);
      const bool isPipe = source == Source::Pipe;
      EXPECT_EQ(got.text, isPipe ? pipe : file);
      EXPECT_EQ(got.report.encoding, isPipe ? row.pipe : row.whole);
      EXPECT_EQ(got.begins, source == Source::FileOnce && row.restart ? 2 : 1);
      EXPECT_EQ(got.report.readTwice, got.begins == 2);
      const bool utf8 = got.report.encoding == E::Utf8;
      EXPECT_EQ(got.report.firstStray.column, utf8 ? row.column : 0);
    }
  }
}

// Text that must be read in an encoding and is not valid in it: refused with
// the source's name, the line and the column (in characters, breaks counted as
// the panes count them); a regular file before any piece is handed out.
TEST(TextReader, InvalidTextIsRefusedWithItsPlace) {
  const std::optional<TextEncoding> detect;
  const std::optional<TextEncoding> utf8 = TextEncoding::Utf8;
  struct Row {
    std::string file;
    std::optional<TextEncoding> forced;
    std::string message;  // after "NAME : "
  };
  const std::string mark = "\xef\xbb\xbf";
  const Row rows[] = {
      {"ok\n\xc3\xa9\xff\n", utf8, "UTF-8 invalide à la ligne 2, colonne 2"},
      {mark + "ab\r\ncd\xc3", detect, "UTF-8 invalide à la ligne 2, colonne 3"},  // cut short
      {mark + "\xc3\xa9\xc3\xa9\x80", detect, "UTF-8 invalide à la ligne 1, colonne 3"},
      {mark + "a\n\xc0\xaf", detect, "UTF-8 invalide à la ligne 2, colonne 1"},   // overlong
      {mark + "\xed\xa0\x80", detect, "UTF-8 invalide à la ligne 1, colonne 1"},  // surrogate
      {mark + "\xf4\x90\x80\x80", detect, "UTF-8 invalide à la ligne 1, colonne 1"},
      {mark + std::string("\xe2\x82\0", 3), detect, "UTF-8 invalide à la ligne 1, colonne 1"},
      {mark + "a\xe2\x80\xa8\xe2\x82\xac\xff", detect, "UTF-8 invalide à la ligne 2, colonne 2"},
      {"a\r\n\xff\xfe", utf8, "UTF-8 invalide à la ligne 2, colonne 1"},
      {std::string("\xff\xfe"
                   "a\0\r\0\n\0b\0\0\xd8x\0",
                   14),
       detect, "UTF-16 invalide à la ligne 2, colonne 2 : moitié de caractère isolée"},
      {std::string("\xff\xfe"
                   "a\0\0\xdc",
                   6),
       detect, "UTF-16 invalide à la ligne 1, colonne 2 : moitié de caractère isolée"},
      {std::string("\xfe\xff\0a\xd8\x3d", 6), detect,
       "UTF-16 invalide à la ligne 1, colonne 2 : moitié de caractère isolée"},
      {std::string("\xff\xfe"
                   "a\0b",
                   5),
       detect, "UTF-16 invalide à la ligne 1, colonne 2 : nombre impair d'octets"},
  };
  for (const Row& row : rows) {
    for (Source source : kSources) {
      for (std::size_t piece : {std::size_t{1}, std::size_t{3}, kTextPieceSize}) {
        TextReadOptions options;
        options.forced = row.forced;
        options.pieceSize = piece;
        const Loaded got = Load(source, row.file, options);
        const std::string name = source == Source::Pipe ? "tube : " : "/in.txt : ";
        EXPECT_NE(got.error.find(name + row.message), std::string::npos)
            << Name(source) << " " << piece << ": '" << got.error << "' / " << row.message;
        if (source == Source::File) {
          EXPECT_EQ(got.text, "") << "a piece was handed out first";
        }
      }
    }
  }
  // The same text forced to Windows-1252 is read as it is.
  TextReadOptions cp1252;
  cp1252.forced = TextEncoding::Cp1252;
  EXPECT_EQ(Load(Source::Pipe, "ok\n\xc3\xa9\xff", cp1252).text, "ok\r\n\xc3\x83\xc2\xa9\xc3\xbf");
}

// A mark counts only at the very start of the input, not at the start of a
// read: every length of text before a second mark, every size of read.
TEST(TextReader, MarkOnlyAtTheVeryStart) {
  for (std::size_t piece = 1; piece <= 6; ++piece) {
    for (std::size_t k = 1; k <= 8; ++k) {
      const std::string x(k, 'x');
      std::string units;  // k / 2 times "x" in UTF-16 LE
      for (std::size_t i = 0; i < k / 2; ++i) units += std::string("x\0", 2);
      struct Row {
        std::string file;
        TextEncoding encoding;
        std::string text;
      };
      const Row rows[] = {
          {x + "\xff\xfe"
               "ab",
           TextEncoding::Cp1252,
           x + "\xc3\xbf\xc3\xbe"
               "ab"},
          {x + "\xfe\xff"
               "ab",
           TextEncoding::Cp1252,
           x + "\xc3\xbe\xc3\xbf"
               "ab"},
          {x + "\xef\xbb\xbf\xc3\xa9", TextEncoding::Utf8, x + "\xef\xbb\xbf\xc3\xa9"},
          {"\xff\xfe" + units + "\xff\xfe", TextEncoding::Utf16LE,
           std::string(k / 2, 'x') + "\xef\xbb\xbf"},
      };
      for (const Row& row : rows) {
        for (Source source : kSources) {
          TextReadOptions options;
          options.pieceSize = piece;
          const Loaded got = Load(source, row.file, options);
          SCOPED_TRACE(std::string(Name(source)) + ", reads of " + std::to_string(piece) + ": " +
                       ::testing::PrintToString(row.file));
          EXPECT_EQ(got.error, "");
          EXPECT_EQ(got.report.encoding, row.encoding);
          EXPECT_EQ(got.text, row.text);
        }
      }
    }
  }
}

// A reading reports where a zero cut the text, also past the first read.
TEST(TextReader, ReportsAZeroCut) {
  struct Row {
    std::string file;
    std::optional<TextEncoding> forced;
    bool cut;
    std::uint64_t before;
    std::string notice;
  };
  const std::string big(1500000, 'a');
  const Row rows[] = {
      {"plain text\r\n", {}, false, 12, ""},
      {std::string("abc\0def", 7),
       {},
       true,
       3,
       "Le fichier contient un octet nul après 3 octets : seul le texte qui le précède a été lu."},
      {std::string("\0", 1), {}, true, 0, "Le fichier contient un octet nul après 0 octets"},
      {big + std::string("\0z", 2), {}, true, big.size(), "un octet nul après 1500000 octets"},
      {std::string("\xff\xfeP\0a\0", 6), {}, false, 6, ""},
      {std::string("\xff\xfeP\0\0\0z\0", 8),
       {},
       true,
       4,
       "Le fichier contient un caractère nul après 4 octets : seul le texte qui le précède a été "
       "lu."},
      {std::string("\xff\xfeP\0a\0", 6), TextEncoding::Cp1252, true, 3,
       "Ce fichier semble enregistré en UTF-16 : lu en Windows-1252, son texte s'arrête au premier "
       "octet nul, après 3 octets."},
  };
  for (const Row& row : rows) {
    for (Source source : kSources) {
      TextReadOptions options;
      options.forced = row.forced;
      const Loaded got = Load(source, row.file, options);
      SCOPED_TRACE(::testing::PrintToString(row.file.substr(0, 12)));
      EXPECT_EQ(got.report.cutAtZero, row.cut);
      EXPECT_EQ(got.report.bytesBeforeZero, row.before);
      const std::string notice = DescribeLoad(got.report);
      EXPECT_EQ(notice.empty(), row.notice.empty());
      EXPECT_NE(notice.find(row.notice), std::string::npos) << notice;
    }
  }
}

// Progress grows to the size of a file; a consumer stops the reading between
// pieces, and nothing follows (no more pieces, no End).
TEST(TextReader, ProgressAndStopping) {
  struct Stopper : Collector {
    Stopper() : Collector(true) {}
    bool Take(std::string_view piece, const ReadProgress& progress) override {
      EXPECT_GT(progress.done, last);
      last = progress.done;
      total = progress.total;
      Collector::Take(piece, progress);
      return ++taken < stopAfter;
    }
    void End() override { ended = true; }
    std::uint64_t last = 0, total = 0;
    int taken = 0, stopAfter = 1 << 30;
    bool ended = false;
  };
  TempDir dir;
  const std::string bytes = std::string(200000, 'a') + "\xe9";
  WriteRaw(dir / "in.txt", bytes);
  TextSource whole(dir / "in.txt");
  Stopper all;
  ReadText(whole, all);
  EXPECT_EQ(all.last, bytes.size());
  EXPECT_EQ(all.total, bytes.size());
  EXPECT_TRUE(all.ended);
  TextSource cut(dir / "in.txt");
  Stopper two;
  two.stopAfter = 2;
  EXPECT_THROW(ReadText(cut, two), EAbort);
  EXPECT_EQ(two.taken, 2);
  EXPECT_FALSE(two.ended);
}

}  // namespace
}  // namespace quorlin
