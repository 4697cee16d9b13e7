// quorlin-cli --decode: the reading loop feeds the reference decoder, through
// the text as UTF-8, and its output goes to the sink.
#include <vector>

#include "cli/run.h"
#include "cli/sink.h"
#include "convert/decode/reference_decoder.h"
#include "convert/decode/source_text.h"

namespace cli {
namespace {

using quorlin::ReferenceDecoder;
using quorlin::SourceTextUtf8;
using quorlin::TextEncoding;

class DecodingConsumer : public quorlin::TextConsumer {
 public:
  explicit DecodingConsumer(Sink& sink) : sink_(sink), output_(decoder_, sink) {}

  bool CanStartOver() const override { return sink_.Restartable(); }
  void Begin(TextEncoding encoding) override {
    if (begun_) output_.StartOver();
    begun_ = true;
    decoder_ = ReferenceDecoder();
    text_ = SourceTextUtf8(encoding);
  }
  bool Take(std::string_view piece, const quorlin::ReadProgress&) override {
    Decode(text_.Feed(piece, Room(piece.size())));
    return true;
  }
  void End() override {
    Decode(text_.Finish(Room(0)));
    output_.Finish();
  }
  const quorlin::InvalidBytes& Invalid() const override { return text_.Invalid(); }

 private:
  char* Room(std::size_t n) {
    if (buffer_.size() < SourceTextUtf8::MaxOutput(n)) buffer_.resize(SourceTextUtf8::MaxOutput(n));
    return buffer_.data();
  }
  void Decode(std::string_view utf8) { output_.Encode(utf8.data(), utf8.size()); }

  Sink& sink_;
  ReferenceDecoder decoder_;
  BufferedOutput<ReferenceDecoder> output_;
  SourceTextUtf8 text_{TextEncoding::Cp1252};
  std::vector<char> buffer_;  // the text of a piece, when it is not UTF-8 already
  bool begun_ = false;
};

}  // namespace

int RunDecode(const Options& options) {
  return RunReading(options, [](Sink& sink) { return std::make_unique<DecodingConsumer>(sink); });
}

}  // namespace cli
