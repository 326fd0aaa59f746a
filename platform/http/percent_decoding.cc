#include "platform/http/percent_decoding.h"

namespace tarv::http {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DecodedText PercentDecode(std::string_view text) {
  DecodedText out;
  out.text.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        out.text.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
      out.well_formed = false;
    }
    out.text.push_back(text[i]);
  }
  return out;
}

std::vector<std::string> DecodePathSegments(std::string_view raw_path) {
  std::vector<std::string> segments;
  if (!raw_path.empty() && raw_path.front() == '/') raw_path.remove_prefix(1);
  if (raw_path.empty()) return segments;
  size_t start = 0;
  for (;;) {
    size_t slash = raw_path.find('/', start);
    segments.push_back(PercentDecode(raw_path.substr(start, slash - start)).text);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

}  // namespace tarv::http
