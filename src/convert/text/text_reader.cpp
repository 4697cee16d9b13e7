#include "convert/text/text_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "convert/exceptions.h"
#include "convert/text/encoding_decision.h"
#include "convert/text/text_check.h"
#include "convert/text/text_rules.h"
#include "convert/text/utf8_count.h"

namespace quorlin {

std::string DescribeLoad(const LoadReport& report) {
  const auto bytes = [](std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " octet" : " octets");
  };
  std::string text;
  if (report.cutAtZero && report.utf16Mark) {
    text =
        "Ce fichier semble enregistré en UTF-16 : lu en Windows-1252, son texte s'arrête au "
        "premier octet nul, après " +
        bytes(report.bytesBeforeZero) + ".";
  } else if (report.cutAtZero) {
    text = std::string("Le fichier contient un ") +
           (IsUtf16(report.encoding) ? "caractère" : "octet") + " nul après " +
           bytes(report.bytesBeforeZero) + " : seul le texte qui le précède a été lu.";
  }
  if (report.strayBytes != 0) {
    if (!text.empty()) text += '\n';
    const bool one = report.strayBytes == 1;
    text += bytes(report.strayBytes) + (one ? " n'est" : " ne sont") +
            " pas de l'UTF-8 : " + (one ? "il a été lu" : "ils ont été lus") +
            " en Windows-1252 (" + (one ? "" : "le premier ") + "à la ligne " +
            std::to_string(report.firstStray.line) + ", colonne " +
            std::to_string(report.firstStray.column) + ").";
  }
  return text;
}

namespace {

// The longest byte-order mark: the least a sample holds.
constexpr std::size_t kLongestMark = 3;
// Room before the place where reads land, for the bytes a piece leaves
// waiting; reads land at a multiple of it.
constexpr std::size_t kHeadroom = 64;

// Bytes at the end of [p, p + n) that begin a character they do not complete,
// in UTF-16 (an odd byte, a high surrogate) or else in UTF-8: held back so
// that no piece cuts a character, for the consumer and for the counts alike.
std::size_t Unfinished(const char* data, std::size_t n, TextEncoding encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  if (!IsUtf16(encoding)) return UnfinishedUtf8Length(p, n);
  std::size_t keep = n % 2;
  if (n - keep >= 2) {
    const unsigned char* u = p + n - keep - 2;
    const char32_t unit =
        encoding == TextEncoding::Utf16LE ? (u[0] | u[1] << 8) : (u[0] << 8 | u[1]);
    if (IsHighSurrogate(unit)) keep += 2;
  }
  return keep;
}

// Where the text ends in [data, data + n): its first zero character, or n.
// UTF-16 pieces begin at an even offset of the text.
std::size_t TextEnd(const char* data, std::size_t n, TextEncoding encoding) {
  if (!IsUtf16(encoding)) {
    const void* zero = std::memchr(data, static_cast<int>(text_rules::kTextEnd), n);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : n;
  }
  for (std::size_t i = 0; i + 1 < n; i += 2)
    if (data[i] == 0 && data[i + 1] == 0) return i;
  return n;
}

class Reading {
 public:
  Reading(TextSource& source, TextConsumer& consumer, const TextReadOptions& options)
      : source_(source), consumer_(consumer), options_(options) {
    // A regular file is judged whole later: its first decision needs no more
    // than UTF-16 does. Only a pipe is decided on a sample of its own.
    // A forced encoding needs only a mark's bytes, but reads a whole piece so
    // that the reads that follow stay on page boundaries.
    sampleSize_ =
        std::max(kLongestMark, options.forced           ? options.pieceSize
                               : source.IsRegularFile() ? std::min(options.sampleSize, kUtf16Window)
                                                        : options.sampleSize);
    capacity_ = kHeadroom + std::max(sampleSize_, options.pieceSize) + options.pieceSize + 8;
    // Left untouched: a page costs only when read into.
    storage_.reset(new char[capacity_ + kHeadroom]);
    const auto at = reinterpret_cast<std::uintptr_t>(storage_.get());
    buffer_ = storage_.get() + ((kHeadroom - at % kHeadroom) % kHeadroom);
    begin_ = end_ = kHeadroom;
  }
  LoadReport Run();

 private:
  void Fill(std::size_t wanted, std::size_t most);
  std::string_view NextPiece();
  void Pass(bool judging);
  void Judge(std::string_view piece, std::uint64_t start);
  void Restart(TextEncoding encoding);
  std::optional<TextEncoding> Overturned();
  void JudgeAhead();
  void CheckAhead();
  Utf8Count CountAll();
  // Calls part(bytes, remaining) for the text from `from` (an offset after the
  // mark) to its end, read again, in pieces that cut no character, until it
  // returns false.
  void ReadAgain(std::uint64_t from,
                 const std::function<bool(std::string_view, std::uint64_t)>& part);
  void Watch(std::string_view piece, std::uint64_t start);
  TextPlace PlaceOf(std::uint64_t offset) const;
  [[noreturn]] void Refuse(std::uint64_t offset, bool oddEnd) const;

  TextSource& source_;
  TextConsumer& consumer_;
  const TextReadOptions& options_;
  std::size_t sampleSize_;
  std::size_t capacity_;
  std::unique_ptr<char[]> storage_;
  char* buffer_;       // in storage_, aligned to kHeadroom
  std::size_t begin_;  // bytes read and not yet handed out: [begin_, end_)
  std::size_t end_;
  bool eof_ = false;
  bool textEnded_ = false;
  std::uint64_t offset_ = 0;  // of the next piece, from the start of the text (after the mark)
  EncodingDecision decision_;
  Utf8Tally tally_;           // the counts while a first pass judges its pieces
  bool judging_ = false;      // that pass still counts
  bool pieceMayHold_ = true;  // the last piece may hold a multi-byte character
  // Not a regular file: the place where the last piece began, and that piece,
  // for the place of invalid text that its consumer finds.
  TextPosition pieceStartPlace_{TextEncoding::Cp1252};
  TextPosition nextPlace_{TextEncoding::Cp1252};
  std::string_view lastPiece_;
  std::uint64_t lastPieceStart_ = 0;
  std::optional<TextPlace> firstInvalid_;
  LoadReport report_;
};

// Reads until `wanted` bytes wait or the input ends, never more than `most`
// waiting. The bytes still waiting go just before kHeadroom, so that reads
// land aligned (measured: a read into an odd place costs the kernel a tenth
// more on these machines).
void Reading::Fill(std::size_t wanted, std::size_t most) {
  const std::size_t waiting = end_ - begin_;
  const std::size_t at = std::max(kHeadroom, waiting);
  std::memmove(buffer_ + at - waiting, buffer_ + begin_, waiting);
  begin_ = at - waiting;
  end_ = at;
  const std::size_t limit = std::min(begin_ + most, capacity_);
  while (!eof_ && end_ - begin_ < wanted && end_ < limit) {
    // Reads of a whole piece keep a regular file's reads on its page boundaries.
    const std::size_t room =
        std::min(limit - end_, std::max(options_.pieceSize, begin_ + wanted - end_));
    const std::size_t n = source_.Read(buffer_ + end_, room);
    eof_ = n == 0;
    end_ += n;
  }
}

// The next piece of the text, at most a piece long (or one whole character),
// a character cut by its end left for the next; empty once the text is over.
std::string_view Reading::NextPiece() {
  if (textEnded_) return {};
  const std::size_t piece = options_.pieceSize;
  const std::size_t wanted = std::max<std::size_t>(piece, 4);  // room for a whole character
  if (end_ - begin_ < wanted) Fill(wanted, capacity_);
  const char* const data = buffer_ + begin_;
  const std::size_t waiting = end_ - begin_;
  const TextEncoding encoding = decision_.encoding;
  std::size_t n = std::min(waiting, piece);
  if (!(eof_ && n == waiting) && Unfinished(data, n, encoding) == n)
    n = std::min(waiting, piece + 3);  // too small a piece for a whole character
  bool last = eof_ && n == waiting;
  // While judging, whether the piece may hold UTF-8 comes with its end.
  const TextScan scan = judging_ ? ScanText({data, n}, options_.kernel) : TextScan{0, true};
  const std::size_t stop = judging_ ? scan.end : TextEnd(data, n, encoding);
  pieceMayHold_ = scan.mayHoldMultiByte;
  if (stop < n) {
    n = stop;
    last = true;
    report_.cutAtZero = true;
  } else if (!last) {
    n -= Unfinished(data, n, encoding);
  }
  begin_ += n;
  offset_ += n;
  if (last) {
    textEnded_ = true;
    report_.bytesBeforeZero = decision_.mark + offset_;
  }
  return {data, n};
}

LoadReport Reading::Run() {
  Fill(sampleSize_, sampleSize_);  // a pipe is decided on exactly these bytes
  const bool regular = source_.IsRegularFile();
  const Sample sample{{buffer_ + begin_, end_ - begin_},
                      eof_ || (regular && end_ - begin_ >= source_.Size()),
                      regular ? std::optional(source_.Size()) : std::nullopt};
  decision_ = DecideEncoding(sample, options_.forced, options_.kernel);
  begin_ += decision_.mark;
  report_.utf16Mark = decision_.utf16Mark;
  const bool judgeWhole = !decision_.settled && source_.IsRegularFile();
  const bool canStartOver = consumer_.CanStartOver();
  if (judgeWhole && !canStartOver)
    JudgeAhead();
  else if (decision_.strict && !canStartOver && source_.IsRegularFile())
    CheckAhead();
  Pass(judgeWhole && canStartOver && decision_.encoding == TextEncoding::Cp1252);
  if (judgeWhole && canStartOver)
    if (const std::optional<TextEncoding> other = Overturned()) Restart(*other);
  report_.encoding = decision_.encoding;
  const InvalidBytes& invalid = consumer_.Invalid();
  if (decision_.encoding == TextEncoding::Utf8 && invalid.count != 0) {
    report_.strayBytes = invalid.count;
    report_.firstStray = firstInvalid_ ? *firstInvalid_ : PlaceOf(invalid.first);
  }
  return report_;
}

// One reading of the whole text in the decided encoding. `judging`: the
// pieces past the sample are counted too, as the sample was.
void Reading::Pass(bool judging) {
  consumer_.Begin(decision_.encoding);
  pieceStartPlace_ = nextPlace_ = TextPosition(decision_.encoding);
  tally_ = decision_.tally;
  judging_ = judging;
  for (;;) {
    const std::uint64_t start = offset_;
    const std::string_view piece = NextPiece();
    if (piece.empty() && textEnded_) break;
    if (judging_ && offset_ > decision_.tallied) Judge(piece, start);
    const ReadProgress progress{decision_.mark + offset_, source_.Size()};
    if (!consumer_.Take(piece, progress)) throw EAbort();
    Watch(piece, start);
  }
  consumer_.End();
  Watch({}, offset_);
}

// Counts the part of a piece past the sample, until nothing the rest of the
// file holds can change the outcome.
void Reading::Judge(std::string_view piece, std::uint64_t start) {
  const std::string_view fresh = piece.substr(
      static_cast<std::size_t>(std::max(start, std::uint64_t{decision_.tallied}) - start));
  if (pieceMayHold_)
    tally_.Add(CountUtf8(fresh, options_.kernel));
  else
    tally_.AddUncounted();
  const std::uint64_t size = source_.Size(), read = decision_.mark + offset_;
  judging_ = !tally_.Verdict(size > read ? size - read : 0);
}

void Reading::Restart(TextEncoding encoding) {
  source_.Rewind();
  begin_ = end_ = kHeadroom;
  eof_ = textEnded_ = false;
  offset_ = 0;
  report_.cutAtZero = false;
  report_.readTwice = true;
  firstInvalid_.reset();
  decision_.encoding = encoding;  // chosen on counts: the text has no mark
  decision_.settled = true;
  Pass(false);
}

// After a first pass on the sample's choice: the other encoding when the
// whole text chooses it.
std::optional<TextEncoding> Reading::Overturned() {
  Utf8Tally tally = tally_;
  if (decision_.encoding == TextEncoding::Utf8) {
    // The consumer has counted the stray bytes of the whole text; the
    // multi-byte characters are counted in the sample only.
    tally.low.stray = consumer_.Invalid().count;
    tally.strayExact = true;
    tally.multiByteExact = false;
  }
  std::optional<TextEncoding> verdict = tally.Verdict();
  if (!verdict) verdict = Utf8Tally{CountAll()}.Verdict();
  return verdict != decision_.encoding ? verdict : std::nullopt;
}

// A consumer that cannot start over: the rest of the file is weighed before
// the first piece, and read only as far as the outcome is open.
void Reading::JudgeAhead() {
  Utf8Tally tally = decision_.tally;
  const bool utf8 = decision_.encoding == TextEncoding::Utf8;
  ReadAgain(decision_.tallied, [&](std::string_view part, std::uint64_t remaining) {
    if (utf8 || ScanText(part, options_.kernel).mayHoldMultiByte)
      tally.Add(CountUtf8(part, options_.kernel));
    else
      tally.AddUncounted();
    return !tally.Verdict(remaining);
  });
  std::optional<TextEncoding> verdict = tally.Verdict(0);
  if (!verdict) verdict = Utf8Tally{CountAll()}.Verdict();
  decision_.encoding = *verdict;
  decision_.settled = true;
}

Utf8Count Reading::CountAll() {
  Utf8Count count;
  ReadAgain(0, [&](std::string_view part, std::uint64_t) {
    count += CountUtf8(part, options_.kernel);
    return true;
  });
  return count;
}

// Text that must be valid, for a consumer that cannot start over: checked
// whole before the first piece, so that nothing is handed out to be taken back.
void Reading::CheckAhead() {
  TextCheck check(decision_.encoding, options_.kernel);
  std::uint64_t bad = TextCheck::kValid;
  ReadAgain(0, [&](std::string_view part, std::uint64_t) {
    bad = check.Feed(part);
    return bad == TextCheck::kValid;
  });
  if (bad == TextCheck::kValid) bad = check.Finish();
  if (bad != TextCheck::kValid) Refuse(bad, check.OddEnd());
}

void Reading::ReadAgain(std::uint64_t from,
                        const std::function<bool(std::string_view, std::uint64_t)>& part) {
  std::vector<char> chunk(options_.pieceSize + 4);
  const TextEncoding encoding = decision_.encoding;
  std::uint64_t at = decision_.mark + from;  // from where reading started
  std::size_t held = 0;
  for (;;) {
    const std::size_t n =
        held + source_.ReadAt(at + held, chunk.data() + held, chunk.size() - held);
    const std::size_t end = TextEnd(chunk.data(), n, encoding);
    const bool last = n == held || end < n;
    const std::size_t whole = last ? end : n - Unfinished(chunk.data(), n, encoding);
    const std::uint64_t remaining = source_.Size() > at + whole ? source_.Size() - at - whole : 0;
    if (!part(std::string_view(chunk.data(), whole), remaining) || last) return;
    held = n - whole;
    std::memmove(chunk.data(), chunk.data() + whole, held);
    at += whole;
  }
}

// After each piece and at the end: the place of the first invalid text the
// consumer met; strict text is refused there.
void Reading::Watch(std::string_view piece, std::uint64_t start) {
  const bool tracking = !source_.IsRegularFile() && decision_.encoding != TextEncoding::Cp1252;
  if (tracking && !firstInvalid_ && !piece.empty()) {
    pieceStartPlace_ = nextPlace_;
    nextPlace_.Advance(piece);
    lastPiece_ = piece;
    lastPieceStart_ = start;
  }
  const InvalidBytes& invalid = consumer_.Invalid();
  if (invalid.count == 0 || firstInvalid_) return;
  // Only the end of a UTF-16 text can leave a lone byte.
  const bool oddEnd = textEnded_ && invalid.first + 1 == offset_ && offset_ % 2 != 0;
  if (decision_.strict) Refuse(invalid.first, oddEnd);
  if (tracking) firstInvalid_ = PlaceOf(invalid.first);
}

TextPlace Reading::PlaceOf(std::uint64_t offset) const {
  TextPosition position(decision_.encoding);
  if (source_.IsRegularFile()) {
    std::vector<char> chunk(options_.pieceSize);
    for (std::uint64_t at = 0; at < offset;) {
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), offset - at));
      const std::size_t n = source_.ReadAt(decision_.mark + at, chunk.data(), want);
      if (n == 0) break;
      position.Advance(std::string_view(chunk.data(), n));
      at += n;
    }
  } else {
    position = pieceStartPlace_;
    position.Advance(lastPiece_.substr(0, static_cast<std::size_t>(offset - lastPieceStart_)));
  }
  return {position.Line(), position.Column()};
}

void Reading::Refuse(std::uint64_t offset, bool oddEnd) const {
  const TextPlace place = PlaceOf(offset);
  const TextEncoding encoding = decision_.encoding;
  std::string message = source_.Name() + " : " + EncodingName(encoding) + " invalide à la ligne " +
                        std::to_string(place.line) + ", colonne " + std::to_string(place.column);
  if (IsUtf16(encoding))
    message += oddEnd ? " : nombre impair d'octets" : " : moitié de caractère isolée";
  throw EEncodingError(message);
}

}  // namespace

LoadReport ReadText(TextSource& source, TextConsumer& consumer, const TextReadOptions& options) {
  return Reading(source, consumer, options).Run();
}

}  // namespace quorlin
