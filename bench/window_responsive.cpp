// The window as its user feels it, offscreen: how long the interface thread
// goes without handling an event during Open and during Coder, the time to the
// first painted window when a file is named on the command line, what a
// keystroke costs in a pane holding a large text, and the memory peak of a
// whole run (open, convert, select all, copy) over the input's size.
//
//   window_bench --responsive FILE    open, convert, select all, copy
//   window_bench --first-paint FILE   quorlin FILE: first paint, then the end of loading
//   window_bench --keys FILE          keystrokes in the source pane holding FILE
//
// A timer asks for the event loop every millisecond; the longest gap between
// two of its turns is the longest the window went without answering. Work
// that goes on after a command returns is waited for through the window's
// "busy" property.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ui/framework/dialogs/file_dialogs.h"
#include "ui/framework/panes/memo.h"
#include "ui/tfmain.h"

double StatusMb(const char* key);  // window_bench.cpp
void ResetPeak();

namespace {

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Processor time of the whole process, every thread, in seconds: steadier than
// the wall time on a machine that others use.
double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Watches the event loop from Start to Stop: the longest time between two
// turns, in seconds.
class StallMeter {
 public:
  StallMeter() {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(1);
    QObject::connect(&tick_, &QTimer::timeout, [this] { Turn(); });
  }
  void Start() {
    clock_.start();
    last_ = 0;
    worst_ = 0;
    tick_.start();
  }
  double Stop() {
    Turn();
    tick_.stop();
    return static_cast<double>(worst_) / 1e9;
  }

 private:
  void Turn() {
    const qint64 now = clock_.nsecsElapsed();
    worst_ = std::max(worst_, now - last_);
    last_ = now;
  }
  QTimer tick_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 worst_ = 0;
};

void AwaitIdle(const QObject& window) {
  while (window.property("busy").toBool())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  QCoreApplication::processEvents();  // the pass after the work, with its paint
}

// Runs `step` and waits for the window to be idle; prints its time and longest stall.
template <class F>
void Step(const char* what, const QObject& window, F&& step) {
  StallMeter meter;
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds();
  meter.Start();
  step();
  AwaitIdle(window);
  const double stall = meter.Stop();
  std::printf("  %-18s %7.2f s (cpu %6.2f s)   longest stall %6.0f ms   resident %6.0f MB\n", what,
              Seconds(clock), CpuSeconds() - cpu, stall * 1000, StatusMb("VmRSS:"));
}

double FileMb(const QString& path) { return static_cast<double>(QFileInfo(path).size()) / 1e6; }

}  // namespace

int Responsive(const QString& path) {
  std::printf("%s (%.1f MB)\n", qPrintable(path), FileMb(path));
  TFMain w;
  auto* open = w.findChild<QAction*>(QStringLiteral("Open"));
  auto* coder = w.findChild<QAction*>(QStringLiteral("Coder"));
  auto* selectAll = w.findChild<QAction*>(QStringLiteral("SelectAll"));
  auto* copier = w.findChild<QAction*>(QStringLiteral("Copier"));
  dialogs::SetAnswers({.openFile = [&] { return path; }});
  w.show();
  QCoreApplication::processEvents();
  const double before = StatusMb("VmRSS:");
  ResetPeak();
  Step("open", w, [&] { open->trigger(); });
  Step("convert named", w, [&] { coder->trigger(); });
  Step("select all", w, [&] { selectAll->trigger(); });
  Step("copy", w, [&] { copier->trigger(); });
  const double peak = StatusMb("VmHWM:");
  std::printf("  whole run: peak %.0f MB (%.0f MB before opening), %.1f times the input\n", peak,
              before, peak / FileMb(path));
  QGuiApplication::clipboard()->clear();
  return 0;
}

// As the program starts on "quorlin FILE": the window shown, then the file
// opened as Ouvrir opens it.
int FirstPaint(const QString& path) {
  QElapsedTimer clock;
  clock.start();
  double painted = -1;
  TFMain w;
  auto* memo = w.findChild<TMemo*>(QStringLiteral("MemoText"));
  struct PaintSeen : QObject {
    std::function<void()> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) seen();
      return false;
    }
  } filter;
  filter.seen = [&] {
    if (painted < 0) painted = Seconds(clock);
  };
  w.centralWidget()->installEventFilter(&filter);
  w.show();
  QTimer::singleShot(0, &w, [&w, path] { w.OpenFile(path); });
  while (painted < 0 || memo->IsEmpty() || w.property("busy").toBool())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  std::printf("%s (%.1f MB): first paint %.3f s, loaded %.2f s\n", qPrintable(path), FileMb(path),
              painted, Seconds(clock));
  return 0;
}

namespace {

// Milliseconds of each of `count` presses of `key` (with `text`) at `where`
// (a block number; -1: the end), from the key to the end of the paint that
// shows it, the whole pane drawn anew.
std::vector<double> TypeInto(QPlainTextEdit* pane, int count, int where, Qt::Key key,
                             const QString& text) {
  pane->setFocus();
  QTextCursor at(pane->document());
  if (where < 0)
    at.movePosition(QTextCursor::End);
  else
    at = QTextCursor(pane->document()->findBlockByNumber(where));
  pane->setTextCursor(at);
  pane->ensureCursorVisible();
  QCoreApplication::processEvents();
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(pane, &press);
    QApplication::sendEvent(pane, &release);
    QCoreApplication::processEvents();  // the paint it asked for
    pane->viewport()->repaint();        // at most this: the whole pane drawn anew
    ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void PrintKeys(const char* what, const std::vector<double>& ms) {
  std::printf("  %-34s median %6.2f ms   90th %6.2f ms   worst %6.2f ms\n", what, ms[ms.size() / 2],
              ms[ms.size() * 9 / 10], ms.back());
}

}  // namespace

namespace {

// Letters at the start, in the middle and at the end, then Enter and Backspace.
void TypeEverywhere(const char* what, QPlainTextEdit* pane) {
  const int middle = pane->document()->blockCount() / 2;
  std::printf(" %s\n", what);
  const QString a = QStringLiteral("a");
  PrintKeys("letters at the start", TypeInto(pane, 50, 0, Qt::Key_A, a));
  PrintKeys("letters in the middle", TypeInto(pane, 50, middle, Qt::Key_A, a));
  PrintKeys("letters at the end", TypeInto(pane, 50, -1, Qt::Key_A, a));
  PrintKeys("Enter in the middle",
            TypeInto(pane, 20, middle, Qt::Key_Return, QStringLiteral("\r")));
  PrintKeys("Backspace in the middle",
            TypeInto(pane, 20, middle, Qt::Key_Backspace, QStringLiteral("\b")));
}

}  // namespace

int Keys(const QString& path) {
  std::printf("%s (%.1f MB)\n", qPrintable(path), FileMb(path));
  {
    TFMain w;
    auto* memo = w.findChild<TMemo*>(QStringLiteral("MemoText"));
    w.show();
    w.activateWindow();
    w.OpenFile(path);
    AwaitIdle(w);
    TypeEverywhere("the window's source pane, the file opened", memo);
  }
  {
    TFMain w;
    auto* memo = w.findChild<TMemo*>(QStringLiteral("MemoText"));
    w.show();
    w.activateWindow();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    QMimeData data;
    data.setText(QString::fromLatin1(file.readAll()));
    memo->PasteFrom(data);
    QCoreApplication::processEvents();
    TypeEverywhere("the window's source pane, the text pasted", memo);
  }
  QPlainTextEdit plain;
  plain.setLineWrapMode(QPlainTextEdit::NoWrap);
  plain.resize(313, 393);
  plain.show();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  plain.setPlainText(QString::fromLatin1(file.readAll()));
  QCoreApplication::processEvents();
  TypeEverywhere("a plain QPlainTextEdit, the same text", &plain);
  return 0;
}
