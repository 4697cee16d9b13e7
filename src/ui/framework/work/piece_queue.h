#pragma once
// Pieces of text passed between the worker thread and the interface thread,
// bounded by the size of what they hold so that memory stays small. The
// worker's side waits (for room, for a piece); the interface thread's never
// does. The side that makes the pieces closes the queue after the last one;
// Abort, on cancelling, drops what is held and frees a waiting worker.
//
//   worker:     while (more) if (!queue.Push(piece, size)) return;   queue.Close();
//   interface:  Piece p; while (queue.TryPop(p)) Use(p);   if (queue.Drained()) ...
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

template <class Piece>
class PieceQueue {
 public:
  // `capacity`: the sum of sizes held beyond which Push waits; 0: no bound.
  explicit PieceQueue(std::size_t capacity) : capacity_(capacity) {}

  // Waits for room (a piece is always let in when the queue is empty); false
  // once closed or aborted.
  bool Push(Piece piece, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !Full(); });
    return Put(std::move(piece), size);
  }
  // As Push, without waiting: false when full, closed or aborted.
  bool TryPush(Piece piece, std::size_t size) {
    const std::lock_guard lock(mutex_);
    return !Full() && Put(std::move(piece), size);
  }
  // Waits for a piece; false once closed and empty, or aborted.
  bool Pop(Piece& piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !pieces_.empty(); });
    return Take(piece);
  }
  // As Pop, without waiting: false when empty.
  bool TryPop(Piece& piece) {
    const std::lock_guard lock(mutex_);
    return Take(piece);
  }
  // No piece will come after those held.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // Drops what is held and ends the queue for both sides.
  void Abort() {
    const std::lock_guard lock(mutex_);
    pieces_.clear();
    held_ = 0;
    closed_ = true;
    changed_.notify_all();
  }
  // Closed, and every piece taken.
  bool Drained() const {
    const std::lock_guard lock(mutex_);
    return closed_ && pieces_.empty();
  }

 private:
  bool Full() const { return capacity_ != 0 && held_ >= capacity_ && !pieces_.empty(); }
  bool Put(Piece piece, std::size_t size) {
    if (closed_) return false;
    pieces_.emplace_back(std::move(piece), size);
    held_ += size;
    changed_.notify_all();
    return true;
  }
  bool Take(Piece& piece) {
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front().first);
    held_ -= pieces_.front().second;
    pieces_.pop_front();
    changed_.notify_all();
    return true;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Piece, std::size_t>> pieces_;
  std::size_t capacity_;
  std::size_t held_ = 0;
  bool closed_ = false;
};
