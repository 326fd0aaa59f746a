#include "platform/firebird/text_codec.h"

#include "platform/firebird/ascii_case.h"
#include "platform/text/utf8.h"

namespace tarv::fb {

TextCodec::TextCodec(std::string_view lc_ctype)
    : utf8_(EqualsIgnoringCase(lc_ctype, "UTF8") || EqualsIgnoringCase(lc_ctype, "UNICODE_FSS")) {}

std::string TextCodec::ToDatabase(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const long code = tarv::utf8::Decode(utf8, pos);
    out.push_back(code >= 0 && code <= 0xFF ? static_cast<char>(code) : '?');
  }
  return out;
}

std::string TextCodec::FromDatabase(std::string_view bytes) const {
  if (utf8_) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) utf8::Append(static_cast<unsigned char>(c), out);
  return out;
}

}  // namespace tarv::fb
