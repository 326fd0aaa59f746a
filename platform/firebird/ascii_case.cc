/*
 * Folds case with std::toupper, one byte at a time, both to upper-case a name and to compare two
 * names.
 */
#include "platform/firebird/ascii_case.h"

#include <algorithm>
#include <cctype>

namespace tarv::fb {
namespace {

// The cast to unsigned char stops bytes above 127 from reaching toupper as negative values.
char UpperOf(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperOf);
  return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this std::equal reads b for a's whole length.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperOf(x) == UpperOf(y);
         });
}

}  // namespace tarv::fb
