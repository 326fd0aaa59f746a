// Decoding of percent-encoded URL path text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarv::http {

struct DecodedText {
  std::string text;
  bool well_formed = true;  // false when a "%" is not followed by two hexadecimal digits
};

// Replaces every "%XX" by the byte it names. A "+" stays a "+" (path rules, not form rules).
// A malformed escape is copied as it stands and marks the result as not well formed.
DecodedText PercentDecode(std::string_view text);

// Splits a raw path ("/a/b%2Fc") on its literal "/" and decodes each segment on its own, so an
// encoded "/" stays inside its segment ("a", "b/c"). The leading "/" yields no empty first segment.
std::vector<std::string> DecodePathSegments(std::string_view raw_path);

// The fields of a form-encoded text ("a=1&b=x+y"): names and values decoded, "+" read as a blank.
// A part without "=" is a field with an empty value; empty parts are skipped.
std::vector<std::pair<std::string, std::string>> DecodeFormFields(std::string_view text);

}  // namespace tarv::http
