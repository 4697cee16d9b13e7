#include "ui/framework/panes/pane_jobs.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "convert/conversion_pass.h"
#include "convert/exceptions.h"
#include "convert/text/text_codec.h"
#include "ui/framework/panes/memo.h"

namespace {

// What the queues between the threads hold at most, in characters: two
// megabytes, whatever the size of the text.
constexpr std::size_t kQueueChars = std::size_t{1} << 20;
// Pieces handed from one thread to the other, in characters.
constexpr qsizetype kPieceChars = qsizetype{1} << 18;
// What goes into a pane at once: small enough that the deadline is looked at
// every few milliseconds.
constexpr qsizetype kInsertChars = qsizetype{1} << 15;
// What is read out of the source pane at once.
constexpr int kReadChars = 1 << 16;
// Text read out and put back at once when that spares taking more out.
constexpr int kKeptChars = 1 << 20;
constexpr char16_t kParagraphEnd = u'\u2029';  // how an editor hands its line breaks out

// A small job (TLongWork::IsSmall) runs on one thread: nothing may wait for room.
std::size_t Bound(qint64 size) { return TLongWork::IsSmall(size) ? 0 : kQueueChars; }

// Where the next part of `text` from `at` ends: after whole lines, about
// kInsertChars of them, or after one line however long. A line put in in
// several parts would be laid out again after each (Qt lays a changed line
// out at once), a time that grows with its length.
qsizetype PartEnd(const QString& text, qsizetype at) {
  if (text.size() - at <= kInsertChars) return text.size();
  const qsizetype lineEnd = text.lastIndexOf(u'\n', at + kInsertChars - 1);
  if (lineEnd >= at) return lineEnd + 1;
  const qsizetype next = text.indexOf(u'\n', at + kInsertChars);
  return next < 0 ? text.size() : next + 1;
}

// Puts `text` from `at` at the end of the document until the deadline, whole
// lines at a time; returns how far it got.
qsizetype InsertSome(QTextDocument& document, const QString& text, qsizetype at,
                     const QDeadlineTimer& deadline) {
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  end.beginEditBlock();
  do {  // one part at least, so that every slice moves on
    const qsizetype partEnd = PartEnd(text, at);
    end.insertText(at == 0 && partEnd == text.size() ? text : text.mid(at, partEnd - at));
    at = partEnd;
  } while (at < text.size() && !deadline.hasExpired());
  end.endEditBlock();
  return at;
}

// Takes the text from `from` to `to` out of the document, from its end and
// whole lines at a time (`from` and `to` start lines, or `to` ends the text),
// until the deadline; returns where the text left to take ends. `chunk`
// follows what a removal costs, so that each takes a few milliseconds.
int RemoveSome(QTextDocument& document, int from, int to, const QDeadlineTimer& deadline,
               int& chunk) {
  while (to > from) {  // one part at least, so that every slice moves on
    const int start = std::max(from, document.findBlock(std::max(from, to - chunk)).position());
    QElapsedTimer clock;
    clock.start();
    QTextCursor range(&document);
    range.setPosition(start);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.removeSelectedText();
    to = start;
    const qint64 ms = clock.elapsed();
    if (ms < 3) chunk = std::min(chunk * 2, 1 << 22);
    if (ms > 10) chunk = std::max(chunk / 2, 1 << 12);
    if (deadline.hasExpired()) break;
  }
  return to;
}

int TextLength(const QTextDocument& document) { return document.characterCount() - 1; }

// A pane being filled changes at every slice; drawn after each, it would cost
// a fifth of the time of the filling. It is drawn four times a second, and
// at the end.
void DrawSeldom(QWidget& pane, QElapsedTimer& drawn, bool over) {
  if (!drawn.isValid()) drawn.start();
  const bool due = over || drawn.elapsed() >= 250;
  pane.setUpdatesEnabled(due);  // in the pass after this slice
  if (due) drawn.restart();
}

// Appends the decoding of `bytes` (nothing: the end of the text) to `into`.
void Decode(quorlin::TextDecoder<char16_t>& decoder, std::string_view bytes, QString& into) {
  using Decoder = quorlin::TextDecoder<char16_t>;
  const qsizetype at = into.size();
  into.resize(at + static_cast<qsizetype>(Decoder::MaxOutput(bytes.size())));
  char16_t* const start = reinterpret_cast<char16_t*>(into.data());
  const char16_t* end = bytes.empty() ? decoder.Finish(start + at)
                                      : decoder.Feed(bytes.data(), bytes.size(), start + at);
  into.resize(end - start);
}

}  // namespace

TLoadJob::TLoadJob(TMemo& pane, const std::string& path)
    : pane_(pane),
      source_(std::make_unique<quorlin::TextSource>(path)),
      size_(source_->IsRegularFile() ? static_cast<qint64>(source_->Size()) : -1),
      capacity_(pane.Capacity()),
      pieces_(Bound(size_)) {
  // Past the free memory the system would end the program, and the typed text with it.
  if (size_ > capacity_) throw quorlin::EInvalidOperation("Text exceeds memo capacity");
}

TLoadJob::~TLoadJob() = default;

double TLoadJob::Progress() const {
  return size_ > 0 ? static_cast<double>(read_) / static_cast<double>(size_) : -1;
}

// Decodes the pieces the engine's loop hands out into pane text, and hands it
// to the pane in pieces of whole lines. A second Begin (the reading starts
// over in the other encoding) tells the pane to drop what it took.
class TLoadJob::Reading : public quorlin::TextConsumer {
 public:
  Reading(TLoadJob& job, const std::atomic<bool>& stop) : job_(job), stop_(stop) {}
  bool CanStartOver() const override { return true; }
  void Begin(quorlin::TextEncoding encoding) override {
    if (begun_) job_.pieces_.Push(Piece{{}, 0, true}, 0);
    begun_ = true;
    decoder_ = Decoder(encoding);
    text_.clear();
    chars_ = 0;
  }
  bool Take(std::string_view bytes, const quorlin::ReadProgress& progress) override {
    if (stop_) return false;  // the loop stops (EAbort)
    Decode(decoder_, bytes, text_);
    read_ = static_cast<qint64>(progress.done);
    return text_.size() < kPieceChars || Hand(false);
  }
  void End() override {
    Decode(decoder_, {}, text_);
    Hand(true);
  }
  const quorlin::InvalidBytes& Invalid() const override { return decoder_.Invalid(); }

 private:
  using Decoder = quorlin::TextDecoder<char16_t>;
  // Hands the text over up to its last line end (all of it at the end).
  bool Hand(bool last) {
    const qsizetype cut = last ? text_.size() : text_.lastIndexOf(u'\n') + 1;
    if (cut == 0 && !last) return true;  // one line so far: it grows on
    Piece whole{text_.left(cut), read_, false};
    text_.remove(0, cut);
    chars_ += whole.text.size();
    // A pipe or a device has no size beforehand.
    if (chars_ > job_.capacity_) throw quorlin::EInvalidOperation("Text exceeds memo capacity");
    const std::size_t size = static_cast<std::size_t>(whole.text.size());
    return job_.pieces_.Push(std::move(whole), size);
  }

  TLoadJob& job_;
  const std::atomic<bool>& stop_;
  Decoder decoder_{quorlin::TextEncoding::Cp1252};
  QString text_;
  qint64 read_ = 0, chars_ = 0;
  bool begun_ = false;
};

void TLoadJob::Work(const std::atomic<bool>& stop) {
  const auto close = qScopeGuard([this] { pieces_.Close(); });
  Reading reading(*this, stop);
  report_ = quorlin::ReadText(*source_, reading);
}

// The new text goes in after the old one, from a line of its own.
void TLoadJob::Start() {
  started_ = true;
  QTextDocument& document = *pane_.document();
  const QTextCursor caret = pane_.textCursor();
  caretAnchor_ = caret.anchor();
  caretPosition_ = caret.position();
  scrollX_ = pane_.horizontalScrollBar()->value();
  scrollY_ = pane_.verticalScrollBar()->value();
  // As a load at once: no undo step (which would also keep the old text).
  undoWasEnabled_ = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  oldEnd_ = TextLength(document);
  newStart_ = oldEnd_ == 0 ? 0 : oldEnd_ + 1;
  if (oldEnd_ > 0) InsertSome(document, QStringLiteral("\n"), 0, QDeadlineTimer::Forever);
}

TLongJob::Step TLoadJob::Slice(const QDeadlineTimer& deadline) {
  Step step = Step::Done;
  switch (phase_) {
    case Phase::Filling:
      step = Fill(deadline);
      break;
    case Phase::DroppingNew:  // after a restart
      step = Drop(Phase::Filling, deadline);
      break;
    case Phase::DroppingOld:
    case Phase::Undoing:
      step = Drop(Phase::Over, deadline);
      break;
    case Phase::Over:
      break;
  }
  DrawSeldom(pane_, drawn_, step == Step::Done);
  return step;
}

TLongJob::Step TLoadJob::Fill(const QDeadlineTimer& deadline) {
  QTextDocument& document = *pane_.document();
  bool moved = false;
  while (!deadline.hasExpired()) {
    if (pieceAt_ < piece_.text.size()) {
      pieceAt_ = InsertSome(document, piece_.text, pieceAt_, deadline);
      moved = true;
      if (pieceAt_ == piece_.text.size()) read_ = piece_.read;
    } else if (pieces_.TryPop(piece_)) {
      pieceAt_ = 0;
      // The pane is touched only once there is text for it: a small file
      // that fails, read whole first, leaves it untouched.
      if (!started_) Start();
      if (piece_.restart) {
        phase_ = Phase::DroppingNew;
        return Step::Busy;
      }
    } else {
      break;
    }
  }
  if (pieceAt_ < piece_.text.size() || !pieces_.Drained()) return moved ? Step::Busy : Step::Idle;
  phase_ = Phase::DroppingOld;
  return Step::Busy;
}

// Takes out what the phase drops: the old text and the line end after it once
// the new text is whole; the new text on a restart (keeping the line it starts
// from), and with that line end when undoing.
TLongJob::Step TLoadJob::Drop(Phase next, const QDeadlineTimer& deadline) {
  const int length = TextLength(*pane_.document());
  const int keepFrom = phase_ == Phase::DroppingOld ? newStart_ : 0;
  const int keepTo = phase_ == Phase::DroppingOld   ? length
                     : phase_ == Phase::DroppingNew ? newStart_
                                                    : oldEnd_;
  if (!KeepOnly(keepFrom, keepTo)) {
    QTextDocument& document = *pane_.document();
    if (phase_ == Phase::DroppingOld) {
      newStart_ = RemoveSome(document, 0, newStart_, deadline, removeChunk_);
      if (newStart_ > 0) return Step::Busy;
    } else if (RemoveSome(document, keepTo, length, deadline, removeChunk_) > keepTo) {
      return Step::Busy;
    }
  }
  if (phase_ == Phase::DroppingOld) newStart_ = 0;
  if (next == Phase::Over) End(phase_ == Phase::DroppingOld);
  phase_ = next;
  return next == Phase::Over ? Step::Done : Step::Busy;
}

// Taking text out costs about a third of putting it in. When what stays is
// small and shorter than what goes, it is read out and put alone in an empty
// document instead (Clear), at once. False when that is not so.
bool TLoadJob::KeepOnly(int from, int to) {
  const int kept = to - from;
  if (kept > kKeptChars || kept > TextLength(*pane_.document()) - kept) return false;
  QString text;
  if (kept > 0) {
    QTextCursor range(pane_.document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    text = range.selectedText();
    text.replace(kParagraphEnd, u'\n');
  }
  pane_.Clear();
  if (!text.isEmpty()) InsertSome(*pane_.document(), text, 0, QDeadlineTimer::Forever);
  return true;
}

// The caret at the start of the new text, or where it was in the old one.
void TLoadJob::End(bool loaded) {
  pane_.document()->setUndoRedoEnabled(undoWasEnabled_);
  QTextCursor caret(pane_.document());
  if (!loaded) {
    caret.setPosition(std::min(caretAnchor_, oldEnd_));
    caret.setPosition(std::min(caretPosition_, oldEnd_), QTextCursor::KeepAnchor);
  }
  pane_.setTextCursor(caret);
  pane_.horizontalScrollBar()->setValue(loaded ? 0 : scrollX_);
  pane_.verticalScrollBar()->setValue(loaded ? 0 : scrollY_);
}

bool TLoadJob::Cancel(bool) {
  // The new text is whole once the old one goes: the load only finishes then.
  if (phase_ == Phase::DroppingOld) return false;
  pieces_.Abort();
  phase_ = started_ ? Phase::Undoing : Phase::Over;
  return true;
}

TConvertJob::TConvertJob(const TMemo& source, TMemo& output, quorlin::EntityMode mode)
    : source_(source),
      output_(output),
      mode_(mode),
      lines_(Bound(TextLength(*source.document()))),
      converted_(Bound(TextLength(*source.document()))) {
  const QTextDocument& document = *source_.document();
  // The lines the pass reads: an empty last one is no line (it follows a final break).
  endsWithEmptyLine_ = document.lastBlock().length() <= 1;
  end_ = endsWithEmptyLine_ ? document.lastBlock().position() : TextLength(document);
  output_.Clear();
  // Nobody undoes the pass: recording it would only keep a second copy of its text.
  undoWasEnabled_ = output_.document()->isUndoRedoEnabled();
  output_.document()->setUndoRedoEnabled(false);
}

TConvertJob::~TConvertJob() = default;

double TConvertJob::Progress() const {
  return end_ == 0 ? 1 : static_cast<double>(delivered_) / static_cast<double>(end_);
}

void TConvertJob::Work(const std::atomic<bool>& stop) {
  const auto close = qScopeGuard([this] { converted_.Close(); });
  Piece lines;
  std::string out;
  while (!stop && lines_.Pop(lines)) {
    out.clear();
    const std::u16string_view text(reinterpret_cast<const char16_t*>(lines.text.utf16()),
                                   static_cast<std::size_t>(lines.text.size()));
    quorlin::ConvertPaneLines(text, kParagraphEnd, mode_, out);
    // Every character is ASCII: references and the plain characters below 128.
    Piece piece{QString::fromLatin1(out), lines.source};
    const std::size_t size = static_cast<std::size_t>(piece.text.size());
    if (!converted_.Push(std::move(piece), size)) return;
  }
}

// Reads the next whole lines of the source out, ending each by U+2029;
// false when the worker has no room for them yet.
bool TConvertJob::ReadSource() {
  if (held_.text.isEmpty()) {
    QTextDocument* document = source_.document();
    int to = std::min(readAt_ + kReadChars, end_);
    if (to < end_) {  // up to the start of a line, past a line longer than the piece
      const QTextBlock block = document->findBlock(to);
      to = block.position() > readAt_ ? block.position()
                                      : std::min(block.position() + block.length(), end_);
    }
    QTextCursor range(document);
    range.setPosition(readAt_);
    range.setPosition(to, QTextCursor::KeepAnchor);
    held_.text = range.selectedText();
    if (to == end_ && !endsWithEmptyLine_) held_.text += kParagraphEnd;
    held_.source = to - readAt_;
    readAt_ = to;
  }
  const std::size_t size = static_cast<std::size_t>(held_.text.size());
  if (!lines_.TryPush(held_, size)) return false;
  held_ = Piece{};
  return true;
}

TLongJob::Step TConvertJob::Slice(const QDeadlineTimer& deadline) {
  const Step step = Fill(deadline);
  DrawSeldom(output_, drawn_, step == Step::Done);
  return step;
}

TLongJob::Step TConvertJob::Fill(const QDeadlineTimer& deadline) {
  if (phase_ == Phase::Emptying) output_.Clear();
  if (phase_ != Phase::Running) {
    output_.document()->setUndoRedoEnabled(undoWasEnabled_);
    return Step::Done;
  }
  bool moved = false;
  while (!deadline.hasExpired()) {
    if (pieceAt_ < piece_.text.size()) {
      pieceAt_ = InsertSome(*output_.document(), piece_.text, pieceAt_, deadline);
      if (pieceAt_ == piece_.text.size()) delivered_ += piece_.source;
      moved = true;
    } else if (converted_.TryPop(piece_)) {
      pieceAt_ = 0;
    } else if (readAt_ < end_ || !held_.text.isEmpty()) {
      if (!ReadSource()) break;
      moved = true;
    } else {
      lines_.Close();  // every line is read out
      break;
    }
  }
  const bool over = readAt_ >= end_ && held_.text.isEmpty() && pieceAt_ >= piece_.text.size() &&
                    converted_.Drained();
  if (!over) return moved ? Step::Busy : Step::Idle;
  Finish();
  return Step::Done;
}

// As after each line the pass adds: the caret after the text, in view.
void TConvertJob::Finish() {
  output_.document()->setUndoRedoEnabled(undoWasEnabled_);
  QTextCursor end(output_.document());
  end.movePosition(QTextCursor::End);
  output_.setTextCursor(end);
  output_.ensureCursorVisible();
}

bool TConvertJob::Cancel(bool failed) {
  lines_.Abort();
  converted_.Abort();
  phase_ = failed ? Phase::Over : Phase::Emptying;
  return true;
}
