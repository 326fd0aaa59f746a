/*
 * Encodes and decodes single UTF-8 sequences. The Latin-1, Windows-1252 and UTF-16LE converters
 * build on Decode and Append, and ToSingleBytes is the shared path to one-byte encodings.
 */
#include "platform/text/utf8.h"

namespace tarv::utf8 {

long Decode(std::string_view text, std::size_t& pos) {
  // The lead byte's high bits give the number of continuation bytes, and its remaining bits give
  // the start of the code point. A stray continuation byte, or a lead of 0xF8 or above, is
  // malformed.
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
  // The sequence needs bytes pos+1 through pos+extra; if the last of these lies at or past the
  // end, the sequence is cut off.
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
    // Example: C3 A9 gives lead bits 3, then (3 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr long kSmallestOf[] = {0, 0x80, 0x800, 0x10000};
  pos += extra + 1;
  // pos has already moved past the whole sequence, so an overlong form such as C0 80, which
  // decodes to 0, is skipped in one step.
  if (code < kSmallestOf[extra] || code > 0x10FFFF) return -1;  // overlong or out of range
  return code;
}

bool IsValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const long code = Decode(text, pos);
    // Decode accepts surrogate code points, so they are rejected here.
    if (code < 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

// The caller keeps code_point within 0 to 0x10FFFF; the shortest length that holds it chooses the
// branch.
void Append(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string ToSingleBytes(std::string_view text,
                          std::optional<unsigned char> (*byte_of)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const long code = Decode(text, pos);
    const std::optional<unsigned char> byte =
        code < 0 ? std::nullopt : byte_of(static_cast<char32_t>(code));
    // Exactly one output byte per decoded sequence, malformed sequences included.
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

}  // namespace tarv::utf8
