/*
 * Every decoder here copies byte by byte into a fresh string. Path segments and form fields split
 * first, then decode each piece, so an encoded separator stays data.
 */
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
      // Both digits must exist: i + 2 must be a valid index. A trailing "%4" fails here.
      int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        // For example, "%2F" gives 2 * 16 + 15 = 0x2F.
        out.text.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
      out.well_formed = false;
    }
    // On a malformed escape the "%" itself is copied, and the next characters are read normally.
    out.text.push_back(text[i]);
  }
  return out;
}

std::vector<std::string> DecodePathSegments(std::string_view raw_path) {
  std::vector<std::string> segments;
  if (!raw_path.empty() && raw_path.front() == '/') raw_path.remove_prefix(1);
  // Both "" and "/" give no segments, while "a//b" gives an empty middle one.
  if (raw_path.empty()) return segments;
  size_t start = 0;
  for (;;) {
    size_t slash = raw_path.find('/', start);
    // When no slash is left, npos - start runs past the end and substr clamps it to the rest.
    segments.push_back(PercentDecode(raw_path.substr(start, slash - start)).text);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

std::vector<std::pair<std::string, std::string>> DecodeFormFields(std::string_view text) {
  auto decode = [](std::string_view part) {
    std::string spaced(part);
    // "+" is replaced before decoding, so "%2B" still yields a literal "+".
    for (char& c : spaced) {
      if (c == '+') c = ' ';
    }
    return PercentDecode(spaced).text;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  // Using <= lets a text ending in "&" reach one last, empty part, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      size_t equals = part.find('=');
      // The field splits at the first "=", so "a=b=c" gives name "a" and value "b=c".
      fields.emplace_back(decode(part.substr(0, equals)), equals == std::string_view::npos
                                                              ? std::string()
                                                              : decode(part.substr(equals + 1)));
    }
    start = end + 1;
  }
  return fields;
}

}  // namespace tarv::http
