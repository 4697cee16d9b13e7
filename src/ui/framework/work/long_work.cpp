/*
 * Runs a TLongJob either at once or split between threads. A small job runs inline from Start.
 * Otherwise a worker thread runs Work while a single-shot zero-interval timer calls RunSlice on
 * the interface thread, and an application-wide event filter swallows input to the window. The
 * worker's failure is kept under errorMutex_ and seen by RunSlice once workEnded_ is set. Fail
 * records it and makes the job undo itself. End joins the worker, reports the outcome, then
 * rethrows any failure through RunHandler.
 */
#include "ui/framework/work/long_work.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <stdexcept>

#include "ui/framework/dialogs/progress_box.h"
#include "ui/framework/shell/application.h"

namespace {

// A single function-local set of limits, so SetLimits applies to every TLongWork, including jobs
// already running.
TLongWork::Limits& CurrentLimits() {
  static TLongWork::Limits limits;
  return limits;
}

// What a user does to a window; the window waits while work runs.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

// The worker's part goes faster than the panes can take it; when the two
// threads want the same processor, the interface thread goes first.
void YieldToTheWindow() {
#if defined(__linux__)
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);  // this thread only
#endif
}

}  // namespace

// Both timers are single-shot: RunSlice starts the next tick only while the job is not done, and
// the box shows at most once.
TLongWork::TLongWork(QWidget* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("LongWork"));
  tick_.setSingleShot(true);
  connect(&tick_, &QTimer::timeout, this, &TLongWork::RunSlice);
  boxDelay_.setSingleShot(true);
  connect(&boxDelay_, &QTimer::timeout, this, &TLongWork::ShowBox);
}

TLongWork::~TLongWork() {
  if (job_) job_->Cancel(false);  // frees a worker that waits on the job's queues
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  if (job_) qApp->removeEventFilter(this);
}

// With the default limit of 1 << 20, a size of 1048575 is small and 1048576 is not. A size of -1
// is never small.
bool TLongWork::IsSmall(qint64 size) { return size >= 0 && size < CurrentLimits().smallBelow; }

void TLongWork::SetLimits(Limits limits) { CurrentLimits() = limits; }

void TLongWork::Start(std::unique_ptr<TLongJob> job, bool small, const QString& what,
                      Finished finished) {
  // The check comes before finished_ is touched, so the running job keeps its callback.
  if (job_) throw std::logic_error("TLongWork: a job is already running");
  finished_ = std::move(finished);
  // A small job never sets job_, so IsBusy stays false and no filter, timer or BusyChanged is
  // involved.
  if (small) {
    RunOnTheSpot(*job);
    return;
  }
  job_ = std::move(job);
  what_ = what;
  stop_ = false;
  workEnded_ = false;
  workError_ = nullptr;
  failure_ = nullptr;
  cancelled_ = false;
  // The thread holds a raw pointer to the job. End and the destructor join the thread before job_
  // is released.
  worker_ = std::thread([this, job = job_.get()] {
    YieldToTheWindow();
    try {
      job->Work(stop_);
    } catch (...) {
      const std::lock_guard lock(errorMutex_);
      workError_ = std::current_exception();
    }
    // Set after the error is stored, so a RunSlice that sees workEnded_ also finds workError_.
    workEnded_ = true;
  });
  qApp->installEventFilter(this);
  boxDelay_.start(CurrentLimits().boxDelayMs);
  tick_.start(0);
  emit BusyChanged(true);
}

// All slices at once, the worker's part in their midst; a failure is undone
// and thrown.
void TLongWork::RunOnTheSpot(TLongJob& job) {
  // Moved out first, so the callback runs once, from here, and the object keeps none.
  Finished finished = std::move(finished_);
  const QDeadlineTimer never(QDeadlineTimer::Forever);
  // Work runs inline and is never asked to stop.
  const std::atomic<bool> going{false};
  try {
    bool worked = false;
    // Busy slices repeat. Idle means the slices need the worker's output, so Work runs inline
    // once; a second Idle throws.
    for (TLongJob::Step step; (step = job.Slice(never)) != TLongJob::Step::Done;) {
      if (step != TLongJob::Step::Idle) continue;
      if (worked) throw std::logic_error("TLongWork: a job waits for a worker that is done");
      job.Work(going);
      worked = true;
    }
  } catch (...) {
    // The job undoes its changes until Done, then finished runs before the same exception is
    // rethrown.
    job.Cancel(true);
    while (job.Slice(never) != TLongJob::Step::Done) {
    }
    if (finished) finished(Outcome::Failed);
    throw;
  }
  if (finished) finished(Outcome::Done);
}

void TLongWork::RunSlice() {
  if (!cancelled_ && workEnded_) {
    const std::lock_guard lock(errorMutex_);
    if (workError_) Fail(workError_);
  }
  TLongJob::Step step = TLongJob::Step::Busy;
  try {
    step = job_->Slice(QDeadlineTimer(CurrentLimits().sliceMs));
  } catch (...) {
    if (failure_) {
      step = TLongJob::Step::Done;  // failing again while undoing: nothing more to try
    } else {
      Fail(std::current_exception());
    }
  }
  if (box_) box_->SetProgress(job_->Progress());
  if (step == TLongJob::Step::Done)
    End();
  else
    tick_.start(step == TLongJob::Step::Idle ? 5 : 0);
}

void TLongWork::Cancel() {
  // Ignored with no job, after an earlier cancel, or when the job says it is too late.
  if (!job_ || cancelled_ || !job_->Cancel(false)) return;
  cancelled_ = true;
  stop_ = true;
  if (box_) box_->ShowCancelling();
}

void TLongWork::Fail(std::exception_ptr error) {
  failure_ = error;
  // After Annuler the job is already undoing, so only the failure is recorded and the outcome
  // becomes Failed.
  if (!cancelled_) {
    cancelled_ = true;
    stop_ = true;
    job_->Cancel(true);
  }
  if (box_) box_->ShowCancelling();
}

void TLongWork::ShowBox() {
  if (!job_) return;
  box_ = new TProgressBox(window_, what_);
  connect(box_, &TProgressBox::Cancelled, this, &TLongWork::Cancel);
  if (cancelled_) box_->ShowCancelling();
  box_->SetProgress(job_->Progress());
  box_->show();
  // An arrow with the clock: Annuler can be aimed at.
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::BusyCursor);
}

// The worker is joined before job_ is released. job_ and finished_ are moved out before the
// callback, so finished may call Start again. The job is destroyed when End returns.
void TLongWork::End() {
  tick_.stop();
  boxDelay_.stop();
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  qApp->removeEventFilter(this);
  delete box_;
  const std::exception_ptr failure = failure_;
  const Outcome outcome = failure      ? Outcome::Failed
                          : cancelled_ ? Outcome::Cancelled
                                       : Outcome::Done;
  const std::unique_ptr<TLongJob> job = std::move(job_);
  const Finished finished = std::move(finished_);
  emit BusyChanged(false);
  if (finished) finished(outcome);
  if (failure) RunHandler([failure] { std::rethrow_exception(failure); });
}

// Only input aimed at a widget of window_ is swallowed while a job runs. Esc also cancels the job.
bool TLongWork::eventFilter(QObject* watched, QEvent* event) {
  if (!job_ || !watched->isWidgetType() || !IsInput(event->type())) return false;
  if (static_cast<QWidget*>(watched)->window() != window_) return false;  // the box keeps its own
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    Cancel();
  // A key claimed here runs no shortcut either; a drag not accepted drops nothing.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  return true;
}
