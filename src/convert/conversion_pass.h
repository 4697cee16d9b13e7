#pragma once
// The conversion pass: rebuilds the whole output list from the source list,
// one output line per source line.
#include <string>
#include <string_view>

#include "convert/entity_encoder.h"
#include "convert/line_list.h"

namespace quorlin {

// Clears `output`, then adds the encoding of every source line to it.
// Returns whether the output's whole text is not empty, that is whether the
// commands that work on the output (save, select all) are to be enabled.
bool ConvertLines(const LineList& source, LineList& output, EntityMode mode);

// The same pass over a part of a pane's text as an editor hands it out: whole
// lines (UTF-16), each ended by `end`. Appends each line's encoding, ended by
// '\n', to `out`, so that the parts of a text, one after the other, give what
// ConvertLines adds to an empty list, with '\n' for CR LF.
//   u"caf\u00e9\u2029\u2029"  named, end U+2029  ->  "caf&eacute;\n\n"
void ConvertPaneLines(std::u16string_view lines, char16_t end, EntityMode mode, std::string& out);

}  // namespace quorlin
