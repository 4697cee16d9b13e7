/*
 * Reads a file through the reading loop with LineTextConsumer, which decodes each piece it
 * receives into one string as line-list text (UTF-8, CR LF); LoadFromFile and SaveToFile connect
 * that text to a LineList.
 */
#include "convert/text/text_file.h"

#include "convert/text/atomic_file.h"
#include "convert/text/text_codec.h"

namespace quorlin {
namespace {

// Decodes the pieces into line-list text.
class LineTextConsumer : public TextConsumer {
 public:
  explicit LineTextConsumer(std::string& text) : text_(text) {}
  // Begin clears the text and makes a fresh decoder, so a second pass replaces the first instead
  // of adding to it.
  bool CanStartOver() const override { return true; }
  void Begin(TextEncoding encoding) override {
    text_.clear();
    decoder_ = TextDecoder<char>(encoding);
  }
  bool Take(std::string_view piece, const ReadProgress& progress) override {
    // On the first piece, reserves the total plus a sixteenth: 160000 bytes gives room for 170000.
    if (text_.empty() && progress.total != 0)
      text_.reserve(static_cast<std::size_t>(progress.total + progress.total / 16));
    Append(piece);
    return true;
  }
  // Append reads an empty piece as the end of the input and calls Finish.
  void End() override { Append({}); }
  const InvalidBytes& Invalid() const override { return decoder_.Invalid(); }

 private:
  void Append(std::string_view piece) {
    const std::size_t at = text_.size();
    // Grows by the decoder's worst case, then trims to what it wrote.
    text_.resize(at + TextDecoder<char>::MaxOutput(piece.size()));
    char* end = piece.empty() ? decoder_.Finish(text_.data() + at)
                              : decoder_.Feed(piece.data(), piece.size(), text_.data() + at);
    text_.resize(static_cast<std::size_t>(end - text_.data()));
  }
  std::string& text_;
  TextDecoder<char> decoder_{TextEncoding::Cp1252};
};

}  // namespace

std::string ReadTextFile(const std::string& path, LoadReport* report,
                         const TextReadOptions& options) {
  TextSource source(path);
  std::string text;
  LineTextConsumer consumer(text);
  const LoadReport met = ReadText(source, consumer, options);
  // The report is copied only when ReadText returns; an exception leaves it as it was.
  if (report) *report = met;
  return text;
}

void LoadFromFile(LineList& lines, const std::string& path, LoadReport* report) {
  const std::string text = ReadTextFile(path, report);  // throws before the list is touched
  // The list changes only after the read above has succeeded.
  lines.SetText(text);
}

void SaveToFile(const LineList& lines, const std::string& path) {
  WriteTextFile(path, lines.Text());
}

}  // namespace quorlin
