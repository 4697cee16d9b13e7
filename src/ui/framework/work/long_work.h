#pragma once
// Long work that never freezes the window: the engine's part on a worker
// thread, the panes' part on the interface thread in slices of a few tens of
// milliseconds, each run by a zero-interval timer, so that paints, keys and
// timers are handled between two slices.
//
// While a job runs the window takes no input (a command started then would
// find its panes half made), but Esc, which cancels; after half a second a
// progress box shows how far it is, with "Annuler". A small job runs to its
// end before Start returns, with no box: it takes no longer than doing it at
// once did, and fails as that did, by throwing.
//
//   work->Start(std::make_unique<TLoadJob>(pane, path), small, "Ouverture de « a.txt »",
//               [](TLongWork::Outcome outcome) { if (outcome == Done) ...; });
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QWidget;
class TProgressBox;

class TLongJob {
 public:
  enum class Step { Busy, Idle, Done };
  virtual ~TLongJob() = default;
  // Worker thread: the engine's part. Returns when done, or soon after `stop`
  // is set; throws on a failure.
  virtual void Work(const std::atomic<bool>& stop) = 0;
  // Interface thread: the next slice, until `deadline`. Idle: nothing to do
  // until the worker hands more over; Done: the job is over (or undone, after
  // Cancel).
  virtual Step Slice(const QDeadlineTimer& deadline) = 0;
  // Interface thread: Annuler (`failed` false) or a failure. Frees the worker;
  // the slices from now on put the panes back as the job says. False when it
  // is too late to cancel (the job is only finishing): Annuler is then not
  // heard, and the job ends as done.
  virtual bool Cancel(bool failed) = 0;
  // How far the job is, 0 to 1; negative when that is not known (a pipe).
  virtual double Progress() const = 0;
};

class TLongWork : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { Done, Cancelled, Failed };
  using Finished = std::function<void(Outcome)>;

  // `window`: the window whose input waits and over which the box shows.
  explicit TLongWork(QWidget* window);
  // A job still running stops, and nothing is put back: the window is going.
  ~TLongWork() override;

  // Whether work on `size` bytes or characters is small enough to run at once;
  // a size not known (negative: a pipe) is not.
  static bool IsSmall(qint64 size);
  // Runs the job; `finished` runs once it is over, before any error box. A
  // small job's failure is thrown from here once undone; another's goes to
  // the application's error box.
  void Start(std::unique_ptr<TLongJob> job, bool small, const QString& what, Finished finished);
  bool IsBusy() const { return job_ != nullptr; }
  // As Annuler.
  void Cancel();

  // Test interface: the sizes, slices and delay, lowered so that small texts
  // take several slices and show the box. Limits{} brings the real ones back.
  struct Limits {
    qint64 smallBelow = qint64{1} << 20;  // bytes or characters
    int sliceMs = 30;
    int boxDelayMs = 500;
  };
  static void SetLimits(Limits limits);

 signals:
  void BusyChanged(bool busy);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RunOnTheSpot(TLongJob& job);
  void RunSlice();
  void Fail(std::exception_ptr error);
  void ShowBox();
  void End();

  QWidget* window_;
  std::unique_ptr<TLongJob> job_;
  QString what_;
  Finished finished_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> workEnded_{false};
  std::mutex errorMutex_;
  std::exception_ptr workError_;  // the worker's failure, under errorMutex_
  std::exception_ptr failure_;    // the failure the job is being undone for
  bool cancelled_ = false;
  QTimer tick_;
  QTimer boxDelay_;
  QPointer<TProgressBox> box_;
};
