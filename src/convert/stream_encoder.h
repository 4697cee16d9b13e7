#pragma once
// The whole open -> convert -> save path as one stream, for input of any size:
// the text of a file goes in piece by piece (ReadText hands it out: mark left
// out, its encoding decided, cut at its end) and the text that the window would save
// comes out, without the file ever being held whole.
//
//   "caf\xe9\n..."   named   -> "caf&eacute;\r\n&hellip;\r\n"
//   ""                       -> ""              (an empty source gives no line)
//   "a\n\rb"                 -> "a\r\n\r\nb\r\n" (LF CR is two breaks)
//   "ab\0cd"                 -> "ab\r\n"        (the text ends at the first zero byte)
//
// Every line, the last one included, ends with CR LF; an empty last piece (after
// a final break) gives no line. Each line's full-stop run starts afresh.
//
// UTF-8 and UTF-16 input is read into characters once, each written as
// EncodeCodePoint writes it, with the rules of text_rules.h for line breaks,
// the end of the text and the characters a pane cannot hold. What is not
// valid is read as InvalidBytes says and counted. The characters that
// Windows-1252 holds are turned into its bytes and go the Windows-1252 way, so
// every input runs at nearly the same speed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/entity_encoder.h"
#include "convert/kernels/full_stop_run.h"
#include "convert/text/text_codec.h"

namespace quorlin {

class StreamEncoder {
 public:
  using Input = TextEncoding;

  // `kernel` only chooses the speed: every kernel gives the same bytes.
  explicit StreamEncoder(EntityMode mode, Input input = Input::Cp1252,
                         Kernel kernel = ActiveKernel());

  // Room the destination needs for a Feed of n bytes or for Finish.
  static constexpr std::size_t MaxOutput(std::size_t n) { return n * 8 + 64; }

  // Encodes the next n input bytes into dst (which has MaxOutput(n) bytes of
  // room) and returns the end of what it wrote. Input after a zero byte is ignored.
  char* Feed(const char* src, std::size_t n, char* dst);
  // Ends the input: closes the last line.
  char* Finish(char* dst);

  // Whether the character that ends the text was met.
  bool Ended() const { return ended_; }
  // What the input so far held that is not valid in its encoding, before the
  // end of the text (a character that Finish finds cut counts).
  const InvalidBytes& Invalid() const { return invalid_; }

 private:
  char* FeedBytes(const char* p, const char* end, char* d);
  char* FeedUtf8(const unsigned char* p, const unsigned char* end, char* d);
  char* FeedUtf16(const unsigned char* p, const unsigned char* end, char* d);
  // One character read from UTF-8 or UTF-16: its Windows-1252 byte, or the
  // character itself when Windows-1252 has none. `stray`: a UTF-8 byte that
  // is part of no sequence, read as its Windows-1252 character.
  char* OneCharacter(char32_t cp, bool stray, char* d);
  // A character that Windows-1252 lacks.
  char* Character(char32_t cp, char* d);
  char* EndLine(char* d);
  char* Bytes();

  EntityMode mode_;
  Input input_;
  Kernel kernel_;
  FullStopRun stops_;       // the current line's run of full stops
  bool pendingCR_ = false;  // the last byte was a CR: a LF now is its pair
  bool lineOpen_ = false;   // the current line has bytes
  bool ended_ = false;
  std::uint64_t fed_ = 0;  // bytes fed before the current piece
  InvalidBytes invalid_;
  Utf8Carry utf8_;
  Utf16Carry utf16_;
  // The Windows-1252 bytes of the characters read, on their way to the byte path.
  std::unique_ptr<char[]> bytes_;
};

}  // namespace quorlin
