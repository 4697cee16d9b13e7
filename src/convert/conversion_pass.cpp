/*
 * Two forms of the same line encoding. One rebuilds a LineList from another. The other appends the
 * encoding of pane text, given as UTF-16 lines ended by a separator, to a UTF-8 string.
 */
#include "convert/conversion_pass.h"

#include <algorithm>
#include <string>

#include "convert/text/pane_text.h"

namespace quorlin {

bool ConvertLines(const LineList& source, LineList& output, EntityMode mode) {
  output.Clear();
  const int count = source.Count();
  std::string sourceLine;
  std::string outputLine;
  output.BeginUpdate();
  try {
    for (int i = 0; i < count; ++i) {
      source.GetInto(i, sourceLine);
      // EncodeLine appends, so the reused buffer is emptied for each line.
      outputLine.clear();
      EncodeLine(mode, sourceLine, outputLine);
      output.Add(outputLine);
    }
  } catch (...) {
    // EndUpdate is paired with BeginUpdate on the exception path too, so a throw from EncodeLine
    // or Add leaves the list usable.
    output.EndUpdate();
    throw;
  }
  output.EndUpdate();
  return !output.IsEmpty();
}

void ConvertPaneLines(std::u16string_view lines, char16_t end, EntityMode mode, std::string& out) {
  std::string line;
  while (!lines.empty()) {
    const std::size_t at = lines.find(end);
    const std::size_t length = at == std::u16string_view::npos ? lines.size() : at;
    line.clear();
    AppendUtf8(lines.substr(0, length), line);
    EncodeLine(mode, line, out);
    out.push_back('\n');
    // The min covers a last line with no separator. For "ab" the length is 2 and 2 are removed;
    // for "a" plus the separator, 2 are removed and the loop ends, so a final separator adds no
    // empty line.
    lines.remove_prefix(std::min(lines.size(), length + 1));
  }
}

}  // namespace quorlin
