/*
 * Truncates the file and writes each line plus newline; open or write failures surface through
 * fail() after close.
 */
#include "restserver/text_lines.h"

#include <fstream>

namespace tarv::rest {

bool SaveLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) file << line << '\n';
  file.close();
  return !file.fail();
}

}  // namespace tarv::rest
