#pragma once
// What quorlin-cli runs, and the help it prints.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "convert/text/text_reader.h"

namespace cli {

extern const std::string_view kUsage;
extern const std::string_view kHelp;

// Writes all of text to a descriptor, ignoring failures (messages only).
void Print(int fd, std::string_view text);
// How messages name the input: its path, or "entrée standard" for "-".
std::string InputName(const std::string& path);
// Opens the input the options name.
quorlin::TextSource OpenInput(const Options& options);
// The reading's notices on standard error, one line each, after the input's name.
void Warn(const std::string& inputName, const quorlin::LoadReport& report);

class Sink;
// Reads the input through the consumer that `make` builds on the output, which
// is kept only once the whole text has gone through; then the notices. Throws
// quorlin::Exception on failure.
using MakeConsumer = std::function<std::unique_ptr<quorlin::TextConsumer>(Sink&)>;
int RunReading(const Options& options, const MakeConsumer& make);

// Reads the input and writes what the window would save after Ouvrir, Coder
// and Enregistrer.
int RunEncode(const Options& options);
// Reads the input and writes it in UTF-8 with its character references read
// as a browser reads them (--decode).
int RunDecode(const Options& options);

}  // namespace cli
