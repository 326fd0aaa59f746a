#include "common/log_row_text.h"

namespace tarv {
namespace {

// `text` without any occurrence of `secret`, found from left to right.
std::string Without(std::string_view text, std::string_view secret) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found = text.find(secret); found != std::string_view::npos;
       found = text.find(secret, start)) {
    kept.append(text.substr(start, found - start));
    start = found + secret.size();
  }
  kept.append(text.substr(start));
  return kept;
}

}  // namespace

std::string LogRowText(std::string_view text, std::span<const std::string> secrets) {
  std::string blanked(text);
  for (const std::string& secret : secrets) {
    if (!secret.empty()) blanked = Without(blanked, secret);
  }
  if (blanked.size() <= kLogRowTextLimit) return blanked;
  const std::string mark =
      "...[texto recortado: " + std::to_string(blanked.size()) + " bytes en total]";
  std::size_t keep = kLogRowTextLimit - mark.size();
  // Step back over UTF-8 continuation bytes, so that no character is cut in two.
  while (keep > 0 && (static_cast<unsigned char>(blanked[keep]) & 0xC0) == 0x80) --keep;
  blanked.resize(keep);
  blanked += mark;
  return blanked;
}

}  // namespace tarv
