/*
 * Carries out the desktop requests of platform.h on Linux. An open request is queued on a
 * one-thread pool, where AskDesktop checks the file, asks xdg-mime and starts xdg-open. The result
 * is then queued back to the DesktopRequests object, on the thread that first made a request,
 * where Report and the caller's `done` run. The opener and report box are function-local statics
 * that SetOpener and SetReportBox replace, and each request copies the opener when it is made.
 * Session-end signals reach the event loop through a pipe, and the remaining functions read /proc
 * and sysconf, with Qt or physical memory as fallbacks.
 */
#include "ui/framework/desktop/platform.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>
#include <QThreadPool>
#include <thread>

#include "ui/framework/dialogs/fixed_dialog.h"

namespace platform {
namespace {

Opener& CurrentOpener() {
  static Opener opener;
  return opener;
}

ReportBox& CurrentReportBox() {
  static ReportBox box;
  return box;
}

// With no report box set, a critical message box with no parent window shows the message.
void Report(const QString& message) {
  if (CurrentReportBox()) {
    CurrentReportBox()(message);
    return;
  }
  ShowMessageBox(nullptr, QMessageBox::Critical, QApplication::applicationDisplayName(), message);
}

// The first matching cause wins: missing file, missing xdg-open, a link, a .chm document, then
// anything else. For example, an existing local "aide.chm" with xdg-open installed gets the CHM
// viewer hint.
QString FailureMessage(const QUrl& url, int result) {
  const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
  QString message;
  if (result == kFileNotFound)
    message = QStringLiteral("Impossible d'ouvrir « %1 » : le fichier est introuvable.");
  else if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
    message = QStringLiteral(
        "Impossible d'ouvrir « %1 » : le programme xdg-open est introuvable. "
        "Installez le paquet xdg-utils.");
  else if (!url.isLocalFile())
    message = QStringLiteral(
        "Impossible d'ouvrir « %1 » : aucun programme n'est associé à ce type de lien.");
  else if (shown.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive))
    message = QStringLiteral(
        "Impossible d'ouvrir « %1 » : aucun programme n'est associé à ce type de document. "
        "Installez une visionneuse d'aide CHM, par exemple le paquet xchm.");
  else
    message = QStringLiteral(
        "Impossible d'ouvrir « %1 » : aucun programme n'est associé à ce type de document.");
  return message.arg(shown);
}

// The request itself, on the desktop thread: every step may wait (a slow
// disk, xdg-mime reading the desktop's databases).
int AskDesktop(const QUrl& url, const Opener& opener) {
  // A missing local file is reported before any opener is tried, the test opener included.
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return kFileNotFound;
  // A test opener stands in for both the xdg-mime check and xdg-open.
  if (opener) return opener(url) ? kOpenOk : kNoAssociation;
  if (!DesktopHasProgramFor(url)) return kNoAssociation;
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
  // startDetached only tells whether xdg-open itself started, which is why DesktopHasProgramFor is
  // asked first.
  if (xdgOpen.isEmpty() || !QProcess::startDetached(xdgOpen, {target})) return kNoAssociation;
  return kOpenOk;
}

// The thread that asks the desktop, and the object its answers come back to.
class DesktopRequests : public QObject {
 public:
  using QObject::QObject;
  // A running task holds `requests` and queues its answer to it, so the pool must be empty first.
  ~DesktopRequests() override { pool_.waitForDone(); }  // before this object goes

  // The QPointer turns null when the application deletes the object, so a later call builds a new
  // one. One thread makes requests run one at a time, in the order they were started.
  static DesktopRequests* Instance() {
    static QPointer<DesktopRequests> instance;
    if (!instance) {
      instance = new DesktopRequests(QCoreApplication::instance());
      instance->pool_.setMaxThreadCount(1);
    }
    return instance;
  }

  void Start(std::function<void()> task) { pool_.start(std::move(task)); }

 private:
  QThreadPool pool_;
};

}  // namespace

void SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }
void SetReportBox(ReportBox box) { CurrentReportBox() = std::move(box); }

void OpenDocument(const QUrl& url, const QObject* context, std::function<void(int)> done) {
  DesktopRequests* requests = DesktopRequests::Instance();
  // Without a context, `done` always runs. With one, `done` runs only while the QPointer still
  // sees the context alive.
  const bool watched = context != nullptr;
  QPointer<const QObject> guard(context);
  requests->Start(
      [requests, url, watched, guard, opener = CurrentOpener(), done = std::move(done)] {
        const int result = AskDesktop(url, opener);
        // Results of 32 and below are failures, following the codes in platform.h. The message is
        // built here, off the window's thread, because FailureMessage looks up xdg-open.
        const QString failure = result <= 32 ? FailureMessage(url, result) : QString();
        QMetaObject::invokeMethod(
            requests,
            [result, failure, watched, guard, done] {
              if (!failure.isEmpty()) Report(failure);
              if (done && (!watched || guard)) done(result);
            },
            Qt::QueuedConnection);
      });
}

void GrowLargeBlocksInPlace() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

bool DesktopHasProgramFor(const QUrl& url) {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return true;  // xdg-open will say whether it could start anything
  const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()
                                         : QStringLiteral("x-scheme-handler/") + url.scheme();
  QProcess query;
  // The command prints the registered program's desktop file, and empty output means there is
  // none.
  query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!query.waitForFinished(3000)) {  // a desktop too slow to answer: let the opener try
    // Waiting again after kill collects the finished process.
    query.kill();
    query.waitForFinished();
    return true;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

namespace {
// Read end at [0], write end at [1], both -1 until QuitOnSessionEnd makes the pipe. A read end of
// 0 or more makes later calls do nothing.
int sessionEndPipe[2] = {-1, -1};

void OnSessionEnd(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(sessionEndPipe[1], &byte, 1);  // all a handler may do
}
}  // namespace

void QuitOnSessionEnd(QCoreApplication& app) {
  // If pipe2 fails, no handler is installed and the signals keep their default action.
  if (sessionEndPipe[0] >= 0 || ::pipe2(sessionEndPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(sessionEndPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char byte;
    // Draining every pending byte keeps the notifier from firing again for signals already
    // handled.
    while (::read(sessionEndPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::quit();  // leaves every running loop, a modal box's too
  });
  struct sigaction action = {};
  action.sa_handler = OnSessionEnd;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

QString ExecutablePath() {
  // The target is empty when /proc/self/exe cannot be read.
  const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return target.isEmpty() ? QApplication::applicationFilePath() : target;
}

QString DirectoryWithSeparator(const QString& executablePath) {
  const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
  QString dir = slash < 0 ? QString() : executablePath.left(slash + 1);
  while (dir.endsWith(QLatin1String("//"))) dir.chop(1);
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

qint64 PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // A failed sysconf gives 0. The product is taken as qint64.
  return pages > 0 && pageSize > 0 ? static_cast<qint64>(pages) * pageSize : 0;
}

qint64 AvailableMemoryBytes() {
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
      if (!line.startsWith("MemAvailable:")) continue;
      bool ok = false;
      // For "MemAvailable:   8123456 kB", mid(13) leaves "   8123456 kB", the first field is
      // 8123456, and the result is 8123456 × 1024 bytes.
      const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
      if (ok) return kb * 1024;
    }
  }
  return PhysicalMemoryBytes();
}

int ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown, and 1 is used then.
  return n == 0 ? 1 : static_cast<int>(n);
}

QString ProcessorName() {
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&cpuinfo);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
      // The first line starting with either key gives the name. Without one, the CPU architecture
      // name such as "x86_64" is returned.
      if (line.startsWith(QLatin1String("model name")) || line.startsWith(QLatin1String("Model"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0) return line.mid(colon + 1).trimmed();
      }
    }
  }
  return QSysInfo::currentCpuArchitecture();
}

}  // namespace platform
