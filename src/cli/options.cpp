/*
 * Turns argv into Options in one left-to-right pass, returning at the first usage error or at
 * -h/--help with Parsed as it stands. After "--", every argument, even one starting with "-", is
 * taken as the input file.
 */
#include "cli/options.h"

#include <string_view>

namespace cli {

Parsed ParseArguments(int argc, char** argv) {
  Parsed parsed;
  Options& o = parsed.options;
  bool optionsDone = false;
  bool inputGiven = false;
  // Records the reason and returns a copy of parsed.
  const auto fail = [&parsed](std::string reason) {
    parsed.usageError = std::move(reason);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsDone && (arg == "-h" || arg == "--help")) {
      o.help = true;
      return parsed;
    }
    if (!optionsDone && arg == "--numeric") {
      o.mode = quorlin::EntityMode::Numeric;
    } else if (!optionsDone && arg == "--decode") {
      o.decode = true;
    } else if (!optionsDone && (arg == "--utf8" || arg == "--cp1252")) {
      const auto chosen =
          arg == "--utf8" ? quorlin::TextEncoding::Utf8 : quorlin::TextEncoding::Cp1252;
      // Repeating the same encoding flag is accepted; only the two different ones conflict.
      if (o.forced && *o.forced != chosen) return fail("--cp1252 et --utf8 s'excluent");
      o.forced = chosen;
    } else if (!optionsDone && (arg == "-o" || arg == "--output")) {
      if (i + 1 >= argc) return fail("l'option " + std::string(arg) + " attend un nom de fichier");
      if (o.output) return fail("un seul fichier de sortie est permis");
      o.output = argv[++i];
      if (o.output->empty()) return fail("le nom du fichier de sortie est vide");
    } else if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      return fail("option inconnue : " + std::string(arg));
    } else {
      if (inputGiven) return fail("un seul fichier d'entrée est permis");
      inputGiven = true;
      o.input = std::string(arg);
    }
  }
  // Checked after the loop, so the order of --numeric and --decode does not matter.
  if (o.decode && o.mode == quorlin::EntityMode::Numeric)
    return fail("--numeric et --decode s'excluent");
  return parsed;
}

}  // namespace cli
