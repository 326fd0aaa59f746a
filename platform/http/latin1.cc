/*
 * Decodes UTF-8 one sequence at a time, checking only the lead byte's range and that the right
 * number of continuation bytes follow, and keeps code points up to U+00FF as single bytes. The
 * reverse direction turns each byte above 0x7F into two bytes.
 */
#include "platform/http/latin1.h"

namespace tarv::http {
namespace {

// Length of the UTF-8 sequence that starts with `lead`, 0 when `lead` cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t length = SequenceLength(lead);
    bool valid = length > 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = IsContinuation(static_cast<unsigned char>(utf8[i + k]));
    }
    // A bad byte is consumed alone, so the bytes after it are read again as possible leads.
    if (!valid) {
      out.push_back('?');
      ++i;
      continue;
    }
    if (length == 1) {
      out.push_back(static_cast<char>(lead));
    } else if (length == 2 && lead <= 0xC3) {
      unsigned char trail = static_cast<unsigned char>(utf8[i + 1]);
      out.push_back(static_cast<char>(((lead & 0x1F) << 6) | (trail & 0x3F)));
    } else {
      out.push_back('?');
    }
    i += length;
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // For example, 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

}  // namespace tarv::http
