#pragma once
// The panes' two long jobs, run by TLongWork: a text file read into the source
// pane, and the source pane converted into the output pane. The engine reads
// and converts on the worker thread; the panes take its text on the
// interface thread, in slices.
//
// Reading: the new text goes in after the old one, which is taken out only
// once the file is read whole, so that cancelling, or a file that fails half
// way, leaves the pane as it was (its text, caret and scrolling). Like
// loading at once, it leaves no undo step behind.
//
// Converting: the source pane is read out in slices (the worker never touches
// a widget), the output pane emptied first and filled as the lines come.
// Cancelling leaves the output empty; a failure leaves the lines made so far.
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "convert/entity_encoder.h"
#include "convert/text/text_reader.h"
#include "ui/framework/work/long_work.h"
#include "ui/framework/work/piece_queue.h"

class TMemo;

class TLoadJob : public TLongJob {
 public:
  // Opens the file now: throws EFOpenError, and EInvalidOperation when it is
  // larger than the pane can take. The pane is untouched until the first slice.
  TLoadJob(TMemo& pane, const std::string& path);
  ~TLoadJob() override;
  // The file's size in bytes; -1 for a pipe or a device.
  qint64 Size() const { return size_; }
  // What the reading met; complete once the job is done.
  const quorlin::LoadReport& Report() const { return report_; }

  void Work(const std::atomic<bool>& stop) override;
  Step Slice(const QDeadlineTimer& deadline) override;
  bool Cancel(bool failed) override;
  double Progress() const override;

 private:
  struct Piece {
    QString text;     // pane text, breaks as '\n'
    qint64 read = 0;  // bytes of the file read once it is in
    bool restart = false;
  };
  class Reading;  // the engine's reading loop's consumer, on the worker thread
  enum class Phase { Filling, DroppingNew, DroppingOld, Undoing, Over };
  Step Fill(const QDeadlineTimer& deadline);
  Step Drop(Phase next, const QDeadlineTimer& deadline);
  bool KeepOnly(int from, int to);
  void Start();
  void End(bool loaded);

  TMemo& pane_;
  std::unique_ptr<quorlin::TextSource> source_;  // the worker's, once it runs
  qint64 size_;
  qint64 capacity_;
  PieceQueue<Piece> pieces_;
  quorlin::LoadReport report_;  // written by the worker before it closes the queue
  Phase phase_ = Phase::Filling;
  bool started_ = false;
  Piece piece_;  // being put in the pane
  qsizetype pieceAt_ = 0;
  qint64 read_ = 0;  // bytes of the file in the pane
  int oldEnd_ = 0;   // characters of the old text
  int newStart_ = 0;
  int caretAnchor_ = 0, caretPosition_ = 0, scrollX_ = 0, scrollY_ = 0;
  bool undoWasEnabled_ = true;
  int removeChunk_ = 1 << 16;
  QElapsedTimer drawn_;
};

class TConvertJob : public TLongJob {
 public:
  // Empties the output pane now, as the pass begins.
  TConvertJob(const TMemo& source, TMemo& output, quorlin::EntityMode mode);
  ~TConvertJob() override;
  // The source pane's length in characters.
  qint64 Size() const { return end_; }

  void Work(const std::atomic<bool>& stop) override;
  Step Slice(const QDeadlineTimer& deadline) override;
  bool Cancel(bool failed) override;
  double Progress() const override;

 private:
  struct Piece {
    QString text;
    qint64 source = 0;  // characters of the source it stands for
  };
  Step Fill(const QDeadlineTimer& deadline);
  bool ReadSource();
  void Finish();
  enum class Phase { Running, Emptying, Over };

  const TMemo& source_;
  TMemo& output_;
  quorlin::EntityMode mode_;
  PieceQueue<Piece> lines_;      // the source's lines, each ended by U+2029
  PieceQueue<Piece> converted_;  // their encodings, each ended by '\n'
  int end_ = 0;                  // where the source's last line ends
  bool endsWithEmptyLine_ = false;
  int readAt_ = 0;
  Piece held_;  // read from the source, waiting for room
  Piece piece_;
  qsizetype pieceAt_ = 0;
  qint64 delivered_ = 0;  // characters of the source whose lines are in the output
  bool undoWasEnabled_ = true;
  Phase phase_ = Phase::Running;
  QElapsedTimer drawn_;
};
