#pragma once
// Where quorlin-cli's output goes, and the buffer on its way there.
//
//   Sink sink(options.output, source);  // -o SORTIE, else standard output
//   BufferedOutput<StreamEncoder> out(encoder, sink);
//   out.Encode(piece) ... out.Finish(); sink.Commit();
#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/text/atomic_file.h"
#include "convert/text/text_reader.h"

namespace cli {

// The atomic writer for -o, standard output otherwise. It can start over when
// what it holds can still be dropped: the writer's temporary file, standard
// output on /dev/null, or on a regular file it may empty back to where it
// found it (not one opened to append, as `>>` does: that offset is no start).
// Refuses, before anything is written, an output that is the input itself:
// standard output on the input file (`>>`, `1<>`), or -o onto the input in a
// folder that takes no new file (it would be emptied before it is read).
class Sink {
 public:
  Sink(const std::optional<std::string>& path, const quorlin::TextSource& input);
  bool Restartable() const { return restartable_; }
  void Restart();
  void Write(std::string_view data);
  void Commit();
  // After a failure: standard output on a regular file is left as it was
  // found (the writer's temporary file goes with the writer).
  void Abandon() noexcept;

 private:
  void OpenStandardOutput(const quorlin::TextSource& input);
  std::unique_ptr<quorlin::AtomicFileWriter> writer_;
  bool restartable_ = false;
  bool truncate_ = false;
  off_t start_ = 0;
};

// The output buffer. The encoder gets the input in parts whose largest output
// fits the room left, and what waits is written out from kWriteAt on, so that
// few of its pages are ever touched: the first touch of a page costs about
// 10 us on these virtual machines (high.txt: 98 page faults instead of 152
// with room for a whole chunk, 9.4 ms of processor time instead of 10.3 ms).
// Encoder: Feed(src, n, dst), Finish(dst), MaxOutput(n) at most
// 8 n + MaxOutput(0), and Ended() if the text can end inside its input.
template <class Encoder>
class BufferedOutput {
 public:
  static constexpr std::size_t kOutput = 256 * 1024;
  static constexpr std::size_t kWriteAt = 64 * 1024;
  // Below this much input room the buffer is written out first.
  static constexpr std::size_t kMinPart = 4 * 1024;
  static_assert(Encoder::MaxOutput(kMinPart) <= kOutput);
  static_assert(Encoder::MaxOutput(1000) <= 8 * 1000 + Encoder::MaxOutput(0));

  BufferedOutput(Encoder& encoder, Sink& sink)
      : encoder_(encoder), sink_(sink), buffer_(new char[kOutput]) {}

  // Encodes n bytes of input (nothing once the encoder has met the end of the text).
  void Encode(const char* p, std::size_t n) {
    while (n != 0 && !Ended()) {
      std::size_t part = InputRoom();
      if (part < std::min(n, kMinPart)) {
        Flush();
        continue;
      }
      part = std::min(part, n);
      used_ =
          static_cast<std::size_t>(encoder_.Feed(p, part, buffer_.get() + used_) - buffer_.get());
      p += part;
      n -= part;
      if (used_ >= kWriteAt) Flush();
    }
  }
  void Finish() {
    if (kOutput - used_ < Encoder::MaxOutput(0)) Flush();
    used_ = static_cast<std::size_t>(encoder_.Finish(buffer_.get() + used_) - buffer_.get());
    Flush();
  }
  // The text starts over: what waits to be written and what the sink holds go.
  void StartOver() {
    used_ = 0;
    sink_.Restart();
  }

 private:
  bool Ended() const {
    if constexpr (requires { encoder_.Ended(); })
      return encoder_.Ended();
    else
      return false;
  }
  // The most input whose output surely fits.
  std::size_t InputRoom() const {
    const std::size_t free = kOutput - used_;
    return free < Encoder::MaxOutput(0) ? 0 : (free - Encoder::MaxOutput(0)) / 8;
  }
  void Flush() {
    sink_.Write(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

  Encoder& encoder_;
  Sink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace cli
