#include "platform/firebird/text_codec.h"

#include "platform/firebird/ascii_case.h"

namespace tarv::fb {
namespace {

// Decodes the UTF-8 sequence starting at text[pos] and advances pos past it. Returns -1 for a malformed
// sequence: a bad or cut-off one moves pos past its first byte only, an overlong or out-of-range one
// past all of it.
long DecodeUtf8(std::string_view text, size_t& pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  int extra;
  long code;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    ++pos;
    return -1;
  }
  if (pos + extra >= text.size()) {  // truncated at the end
    ++pos;
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr long kSmallestOf[] = {0, 0x80, 0x800, 0x10000};
  pos += extra + 1;
  if (code < kSmallestOf[extra] || code > 0x10FFFF) return -1;  // overlong or out of range
  return code;
}

}  // namespace

TextCodec::TextCodec(std::string_view lc_ctype)
    : utf8_(EqualsIgnoringCase(lc_ctype, "UTF8") || EqualsIgnoringCase(lc_ctype, "UNICODE_FSS")) {}

std::string TextCodec::ToDatabase(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const long code = DecodeUtf8(utf8, pos);
    out.push_back(code >= 0 && code <= 0xFF ? static_cast<char>(code) : '?');
  }
  return out;
}

std::string TextCodec::FromDatabase(std::string_view bytes) const {
  if (utf8_) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace tarv::fb
