#include "platform/registry/name_case.h"

namespace tarv::registry {
namespace {

// UTF-8 encodes U+00C0..U+00FF as 0xC3 followed by 0x80..0xBF: lower-case letters from 0xA0
// (U+00E0), except the division sign 0xB7 (U+00F7) and ÿ 0xBF (U+00FF, whose capital lies outside
// Latin-1).
constexpr unsigned char kLatin1Lead = 0xC3;

bool IsLatin1Lower(unsigned char second) {
  return second >= 0xA0 && second <= 0xBE && second != 0xB7;
}

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if (c >= 'a' && c <= 'z') {
      folded[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == kLatin1Lead && i + 1 < folded.size()) {
      const auto second = static_cast<unsigned char>(folded[i + 1]);
      if (IsLatin1Lower(second)) folded[i + 1] = static_cast<char>(second - 0x20);
      ++i;
    }
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

}  // namespace tarv::registry
