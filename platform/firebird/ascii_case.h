#pragma once

#include <string>
#include <string_view>

namespace tarv::fb {

// Letter case of SQL names, parameter names and character set names: ASCII letters only, as
// Firebird upper-cases unquoted names.
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tarv::fb
