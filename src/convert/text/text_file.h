#pragma once
// Text files as line lists hold them: read through the one reading loop
// (text_reader.h), saved through the atomic writer (atomic_file.h).
//
//   ReadTextFile("lettre.txt")   -> "caf\xc3\xa9\r\n..." (UTF-8, CR LF), whatever its encoding
#include <string>

#include "convert/line_list.h"
#include "convert/text/text_reader.h"

namespace quorlin {

// The text of a file as line lists hold it (UTF-8, CR LF). Throws as ReadText.
std::string ReadTextFile(const std::string& path, LoadReport* report = nullptr,
                         const TextReadOptions& options = {});
// Replaces the list's text with the file's text; on failure the list is unchanged.
void LoadFromFile(LineList& lines, const std::string& path, LoadReport* report = nullptr);

void SaveToFile(const LineList& lines, const std::string& path);

}  // namespace quorlin
