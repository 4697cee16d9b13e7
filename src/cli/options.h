#pragma once
// The command line of quorlin-cli, read into what a run needs.
//
//   quorlin-cli --numeric -o lettre.htm lettre.txt -> numeric, output lettre.htm, input lettre.txt
//   quorlin-cli                                    -> named, standard input to standard output
#include <optional>
#include <string>

#include "convert/entity_encoder.h"
#include "convert/text/text_codec.h"

namespace cli {

struct Options {
  quorlin::EntityMode mode = quorlin::EntityMode::Named;
  bool decode = false;  // references back to text
  std::optional<quorlin::TextEncoding> forced;
  std::string input = "-";  // "-": standard input
  std::optional<std::string> output;
  bool help = false;
};

// The options of argv, or the French reason they are not usable (usageError).
struct Parsed {
  Options options;
  std::string usageError;
};
Parsed ParseArguments(int argc, char** argv);

}  // namespace cli
