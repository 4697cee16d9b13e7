// The conversion: the reading loop feeds the stream encoder, whose output goes
// to the sink.
#include "cli/run.h"
#include "cli/sink.h"
#include "convert/stream_encoder.h"

namespace cli {
namespace {

using quorlin::StreamEncoder;
using quorlin::TextEncoding;

// Hands every piece the reading loop gives it straight to the stream encoder, through a
// BufferedOutput bound to the sink; the piece is not turned into UTF-8 here first.
class EncodingConsumer : public quorlin::TextConsumer {
 public:
  EncodingConsumer(quorlin::EntityMode mode, Sink& sink)
      : mode_(mode), sink_(sink), encoder_(mode), output_(encoder_, sink) {}

  bool CanStartOver() const override { return sink_.Restartable(); }
  void Begin(TextEncoding encoding) override {
    // A second or later Begin restarts the output before the encoder is replaced with one for the
    // new encoding; the first Begin only builds the encoder.
    if (begun_) output_.StartOver();
    begun_ = true;
    encoder_ = StreamEncoder(mode_, encoding);
  }
  bool Take(std::string_view piece, const quorlin::ReadProgress&) override {
    output_.Encode(piece.data(), piece.size());
    return true;
  }
  void End() override { output_.Finish(); }
  // The invalid bytes are counted by the encoder itself.
  const quorlin::InvalidBytes& Invalid() const override { return encoder_.Invalid(); }

 private:
  quorlin::EntityMode mode_;
  Sink& sink_;
  StreamEncoder encoder_;
  BufferedOutput<StreamEncoder> output_;
  bool begun_ = false;
};

}  // namespace

int RunEncode(const Options& options) {
  return RunReading(options, [&options](Sink& sink) {
    return std::make_unique<EncodingConsumer>(options.mode, sink);
  });
}

}  // namespace cli
