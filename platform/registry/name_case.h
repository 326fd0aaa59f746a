#pragma once

#include <string>
#include <string_view>

namespace tarv::registry {

// `name` (UTF-8) in upper case, for comparing key and value names without regard to case: ASCII
// letters and the letters of Latin-1 ("ñ", "á", ...) are upper-cased; every other byte stays. The
// result has as many bytes as `name`, so a position in one is the same position in the other.
std::string FoldCase(std::string_view name);

// True when `a` and `b` are the same name without regard to case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace tarv::registry
