#pragma once
// The one loop that reads text from a file or a pipe, for the window and
// quorlin-cli alike. It decides the encoding, then hands the text to a
// consumer in pieces:
//
//   sample   = a pipe's first MiB, a regular file's first 64 KB (all when shorter)
//   decision = DecideEncoding(sample)                        encoding_decision.h
//   consumer.Begin(decision)
//   each piece of about 64 KB:  consumer.Take(piece, progress)   false stops: EAbort
//   consumer.End()
//   a regular file whose later text overturns the decision:
//       consumer.Begin(other encoding), and the whole text once more
//
// A restart happens only there, at most once, and only for a consumer that
// CanStartOver() and a source that can be read again; the consumer drops what
// it made when Begin comes again. Otherwise the rest of a regular file is
// judged ahead, and a pipe is decided on its sample: on everything read
// before the first piece is handed out.
//
// Mixed UTF-8. Without a byte-order mark, text whose valid multi-byte UTF-8
// characters outnumber its bytes that are part of no valid sequence is UTF-8,
// each such stray byte read as its Windows-1252 character; the report gives
// their count and the line and column of the first. Otherwise it is
// Windows-1252 (ASCII reads the same). Why: text put together from several
// sources often carries a few Windows-1252 bytes into UTF-8, and one byte must
// not turn every other character into two wrong ones; reading the stray byte
// as Windows-1252 loses nothing. A regular file is judged on all of its text,
// a pipe on its sample.
//
// UTF-16 without a mark. Text is UTF-16 when its length is even and, over the
// units of its first 64 KB before the first zero unit, zero bytes stand at one
// parity in at least two units and in at least a quarter of them, at the other
// parity in at most one unit for sixteen of those, and no surrogate is left
// unpaired: the high byte of every Latin character is zero in UTF-16, and no
// Windows-1252 text has zero bytes before its end. Little-endian when the
// zero bytes stand at odd offsets.
//
// A byte-order mark (EF BB BF, FF FE, FE FF) at the very start decides, and is
// left out; so does an encoding the caller forces. Text that is not valid in
// the encoding a mark, the caller or the UTF-16 rule gives is refused with
// EEncodingError naming the source, the line and the column. The text ends at
// its first zero character (text_rules.h).
//
//   "D\xc3\xa9j\xc3\xa0 vu\r\nisol\xe9"  -> UTF-8 "Déjà vu" "isolé", 1 stray byte at 2:5
//   "caf\xe9 \xc3\xa9"                  -> Windows-1252 (1 multi-byte, 1 stray: not more)
//   "L\0e\0t\0"                         -> UTF-16 LE "Let"
//   "\xff\xfeP\0"                       -> UTF-16 LE "P"     "ab\0cd" -> "ab", cut
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/kernels/kernel.h"
#include "convert/text/text_codec.h"
#include "convert/text/text_source.h"

namespace quorlin {

// Line and column of a character, both from 1, the column in characters.
struct TextPlace {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// What a reading met besides the text.
struct LoadReport {
  TextEncoding encoding = TextEncoding::Cp1252;  // as decided (or forced)
  bool cutAtZero = false;                        // a zero byte or character ended the text
  std::uint64_t bytesBeforeZero = 0;             // bytes of the input before it, mark included
  bool utf16Mark = false;        // starts with a UTF-16 mark, yet read as Windows-1252 (forced)
  std::uint64_t strayBytes = 0;  // UTF-8 text: bytes of no valid sequence, read as Windows-1252
  TextPlace firstStray;
  bool readTwice = false;  // a regular file started over in the other encoding
};
// Tells the user, in French, what the reading met that the text does not
// show: a zero that cut it, stray bytes read as Windows-1252. Empty when
// nothing; one sentence a line.
std::string DescribeLoad(const LoadReport& report);

// How far a reading has gone: input bytes consumed and, when known, their total.
struct ReadProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0 for a pipe
};

// What receives the text. Begin may come a second time (a restart): whatever
// was made of the earlier pieces is then to be dropped.
class TextConsumer {
 public:
  virtual ~TextConsumer() = default;
  // Whether what was made of pieces can still be dropped: asked once, first.
  virtual bool CanStartOver() const = 0;
  // The text starts; its pieces are in `encoding`, and decoded as it says.
  virtual void Begin(TextEncoding encoding) = 0;
  // The next piece: never cut inside a character, the mark left out, nothing
  // from the end of the text on. False stops the reading (it throws EAbort).
  virtual bool Take(std::string_view piece, const ReadProgress& progress) = 0;
  // The text is over (a character cut by its end is to be read now).
  virtual void End() = 0;
  // What the pieces since Begin held that is not valid in their encoding,
  // read leniently (TextDecoder and StreamEncoder count it as they decode).
  virtual const InvalidBytes& Invalid() const = 0;
};

// Small enough that a piece and its output stay in the processor's
// second-level cache between the read and the write (measured: 64 KB beats
// 256 KB and 1 MB by about a tenth on large files).
inline constexpr std::size_t kTextPieceSize = 64 * 1024;
// What a pipe is decided on: everything read before the first piece.
inline constexpr std::size_t kTextSampleSize = 1 << 20;

struct TextReadOptions {
  std::optional<TextEncoding> forced;  // no detection, no mark but this encoding's own
  std::size_t pieceSize = kTextPieceSize;
  std::size_t sampleSize = kTextSampleSize;
  Kernel kernel = ActiveKernel();  // the speed of the counts only
};

// Reads all of the source's text through the consumer and returns what it
// met. Throws EReadError, EEncodingError, EAbort, and whatever the consumer
// throws; on a throw the consumer's work is to be dropped.
LoadReport ReadText(TextSource& source, TextConsumer& consumer,
                    const TextReadOptions& options = {});

}  // namespace quorlin
