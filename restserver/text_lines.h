// Saving a list of lines as a text file beside the program.
#pragma once

#include <string>
#include <vector>

namespace tarv::rest {

// Writes `lines` to `path`, each followed by a line break, replacing the file. Returns false when
// the file cannot be written (a log that cannot be written must not stop the server).
bool SaveLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tarv::rest
