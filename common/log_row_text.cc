#include "common/log_row_text.h"

namespace tarv {

std::string LogRowText(std::string_view text) {
  if (text.size() <= kLogRowTextLimit) return std::string(text);
  const std::string mark = "...[texto recortado: " + std::to_string(text.size()) + " bytes en total]";
  std::size_t keep = kLogRowTextLimit - mark.size();
  // Step back over UTF-8 continuation bytes, so that no character is cut in two.
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string row(text.substr(0, keep));
  row += mark;
  return row;
}

}  // namespace tarv
