#pragma once
// What quorlin-cli runs, and the help it prints.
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

// Reads the input and writes what the window would save after Ouvrir, Coder
// and Enregistrer. Throws quorlin::Exception on failure.
int RunEncode(const Options& options);

}  // namespace cli
