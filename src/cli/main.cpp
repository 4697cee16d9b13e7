// quorlin-cli: the window's open -> convert -> save as one streaming command.
//
//   quorlin-cli lettre.txt > lettre.htm
//   quorlin-cli --numeric -o lettre.htm lettre.txt
//   iconv -f latin1 -t utf-8 ... | quorlin-cli -
//   quorlin-cli --decode page.htm > page.txt       (references back to text)
//
// options.cpp reads the command line, sink.cpp holds where the output goes,
// encode.cpp runs the conversion through the engine's reading loop, decode.cpp
// the way back.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "cli/options.h"
#include "cli/run.h"
#include "cli/sink.h"
#include "convert/exceptions.h"

namespace cli {

// Printed to standard error after a usage error; the full help below goes to standard output only
// for -h or --help.
const std::string_view kUsage =
    "Usage : quorlin-cli [--numeric] [--cp1252 | --utf8] [-o SORTIE] [FICHIER | -]\n"
    "        quorlin-cli --decode [--cp1252 | --utf8] [-o SORTIE] [FICHIER | -]\n";

const std::string_view kHelp =
    "Usage : quorlin-cli [--numeric] [--cp1252 | --utf8] [-o SORTIE] [FICHIER | -]\n"
    "        quorlin-cli --decode [--cp1252 | --utf8] [-o SORTIE] [FICHIER | -]\n"
    "\n"
    "Transpose un texte en entités HTML, comme le fait la fenêtre de Quorlin après\n"
    "Ouvrir, Coder et Enregistrer : les quatre caractères de balisage et chaque\n"
    "caractère au-delà de l'ASCII deviennent des références de caractères, trois\n"
    "points de suite une seule référence de points de suspension. Un caractère que\n"
    "Windows-1252 possède s'écrit comme son octet (« &eacute; », « &euro; » ou, en\n"
    "codage numérique, « &#233; », « &#128; ») ; tout autre prend son nom HTML 4.01\n"
    "s'il en a un (« &rarr; »), sinon « &#<point de code>; ». Chaque ligne se\n"
    "termine par CR LF ; le texte s'arrête au premier caractère nul.\n"
    "\n"
    "Le codage du texte est reconnu comme dans la fenêtre : une marque d'ordre des\n"
    "octets UTF-8 ou UTF-16 en tête ; sinon de l'UTF-16 sans marque, reconnu à ses\n"
    "octets nuls ; sinon de l'UTF-8 quand ses caractères de plusieurs octets sont\n"
    "plus nombreux que ses octets qui n'en forment aucun (chacun de ceux-ci est alors\n"
    "lu en Windows-1252, et un avertissement dit combien et où est le premier) ;\n"
    "sinon du Windows-1252. Un fichier ordinaire est jugé sur tout son texte ; un\n"
    "tube, sur tout ce qui est lu avant la première sortie : au moins son premier\n"
    "Mio.\n"
    "\n"
    "Avec --decode, le chemin inverse : les références de caractères nommées\n"
    "(« &eacute; », « &rarr; ») et numériques (« &#233; », « &#xE9; ») redeviennent\n"
    "les caractères qu'elles désignent, comme un navigateur les lit dans le texte\n"
    "d'une page ; « &#128; » à « &#159; » se lisent en Windows-1252 (« &#128; » donne\n"
    "€). Tout le reste, balises et sauts de ligne compris, est recopié tel quel. Le\n"
    "texte est lu comme ci-dessus et écrit en UTF-8.\n"
    "\n"
    "Sans FICHIER, ou avec -, le texte est lu sur l'entrée standard. Une sortie\n"
    "standard qui est le fichier lu lui-même (>> ou 1<>) est refusée avant toute\n"
    "écriture.\n"
    "\n"
    "Options :\n"
    "  --numeric     codage numérique (« &#233; ») au lieu des noms (« &eacute; »)\n"
    "  --decode      décode les références de caractères en texte UTF-8\n"
    "  --cp1252      lit le texte en Windows-1252, octet par octet, sans marque\n"
    "  --utf8        lit le texte en UTF-8 (une marque en tête est ignorée) ; de\n"
    "                l'UTF-8 invalide est une erreur qui nomme la ligne et la colonne\n"
    "  -o SORTIE     écrit dans le fichier SORTIE, remplacé seulement une fois\n"
    "                l'écriture achevée (sinon, sur la sortie standard)\n"
    "  -h, --help    affiche cette aide\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 pour une erreur de fichier ou de\n"
    "texte, 2 pour une erreur d'usage.\n";

// Writes until the whole text is out, retrying a write cut short by a signal; any other failure,
// or a write of zero bytes, ends it silently, so the rest of the text is lost with no report.
void Print(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Standard input is named in French in the warnings and given to the TextSource that reads
// descriptor 0.
std::string InputName(const std::string& path) { return path == "-" ? "entrée standard" : path; }

quorlin::TextSource OpenInput(const Options& options) {
  if (options.input == "-") return quorlin::TextSource(0, InputName(options.input));
  return quorlin::TextSource(options.input);
}

// Prefixes each line of DescribeLoad's notices with the input name, whether or not the last line
// ends in a newline: "a\nb" for x.txt finds end 1, prints "x.txt : a", drops two characters; then
// find gives npos, end becomes 1, "x.txt : b" is printed and min(2, 1) empties the rest.
void Warn(const std::string& inputName, const quorlin::LoadReport& report) {
  const std::string notices = quorlin::DescribeLoad(report);
  std::string_view rest = notices;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    Print(2, inputName + " : " + std::string(rest.substr(0, end)) + "\n");
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

// The consumer is made only once the sink exists, since it writes into it; Commit runs only if
// ReadText returns, and any exception abandons the sink before being rethrown for main to report,
// so the warnings below are printed only for a run whose output was committed.
int RunReading(const Options& options, const MakeConsumer& make) {
  quorlin::TextSource source = OpenInput(options);
  Sink sink(options.output, source);
  const std::unique_ptr<quorlin::TextConsumer> consumer = make(sink);
  quorlin::TextReadOptions reading;
  reading.forced = options.forced;
  quorlin::LoadReport report;
  try {
    report = quorlin::ReadText(source, *consumer, reading);
    sink.Commit();
  } catch (...) {
    sink.Abandon();
    throw;
  }
  // The output is what the window would give; the notices are for the user.
  Warn(InputName(options.input), report);
  return 0;
}

}  // namespace cli

// Exit codes: 2 for a usage error, with the short usage after the reason; 0 for help or success; 1
// for a quorlin::Exception or an allocation failure. Other exceptions are not caught here. A usage
// error is tested first, but ParseArguments returns at once on -h, so the two never meet.
int main(int argc, char** argv) {
  const cli::Parsed parsed = cli::ParseArguments(argc, argv);
  if (!parsed.usageError.empty()) {
    cli::Print(2, "quorlin-cli : " + parsed.usageError + "\n");
    cli::Print(2, cli::kUsage);
    return 2;
  }
  if (parsed.options.help) {
    cli::Print(1, cli::kHelp);
    return 0;
  }
  try {
    return parsed.options.decode ? cli::RunDecode(parsed.options) : cli::RunEncode(parsed.options);
  } catch (const quorlin::Exception& e) {
    // The reason, when there is one, goes on its own line under the message.
    cli::Print(2, e.Message() + (e.Reason().empty() ? "" : "\n" + e.Reason()) + "\n");
    return 1;
  } catch (const std::bad_alloc&) {
    cli::Print(2, "Mémoire insuffisante\n");
    return 1;
  }
}
