/*
 * Destroys documents on a worker thread that is shared by the whole program. Take detaches each
 * document from its thread and queues it; Run takes them one at a time and deletes each without
 * holding the lock; Wait blocks until the queue is empty and no deletion is still running. The
 * static instance's destructor sets ending_, and Run empties the queue before it returns.
 */
#include "ui/framework/panes/document_disposal.h"

#include <QTextDocument>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Disposal {
 public:
  ~Disposal() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Take(QTextDocument* document) {
    // Out of the interface thread's reach: no event is delivered to it any more.
    document->moveToThread(nullptr);
    const std::lock_guard lock(mutex_);
    // The thread starts with the first document, so a run that disposes of none starts no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    documents_.push_back(document);
    changed_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    // busy_ covers a document that has left the queue but is still being deleted.
    changed_.wait(lock, [this] { return documents_.empty() && busy_ == 0; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return ending_ || !documents_.empty(); });
      // When ending, Run returns only once every queued document is deleted.
      if (documents_.empty()) return;
      QTextDocument* document = documents_.front();
      documents_.pop_front();
      ++busy_;
      lock.unlock();
      delete document;
      lock.lock();
      --busy_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QTextDocument*> documents_;
  int busy_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

Disposal& TheDisposal() {
  static Disposal disposal;
  return disposal;
}

}  // namespace

void DisposeDocument(QTextDocument* document) { TheDisposal().Take(document); }

void WaitForDisposals() { TheDisposal().Wait(); }
