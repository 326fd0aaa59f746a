// What one row of QXTARV_LOGS keeps of its text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tarv {

// The most of a row's text that a log row stores. A row tells what happened; a platform's error
// page or a whole request body stored in full, row after row, would grow the company database
// without end.
inline constexpr std::size_t kLogRowTextLimit = 8 * 1024;

// `text` as a log row stores it: first every occurrence of each non-empty text of `secrets` (access
// keys, which no row may hold, however they got into the text) removed; then whole when it fits in
// kLogRowTextLimit bytes, otherwise its beginning, cut before a whole UTF-8 character, followed by
// a mark that tells the text was cut and its full size, all within the limit.
std::string LogRowText(std::string_view text, std::span<const std::string> secrets = {});

}  // namespace tarv
