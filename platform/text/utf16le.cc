/*
 * Converts UTF-16 little-endian bytes to and from UTF-8, joining or splitting surrogate pairs
 * around the utf8 helpers' Decode and Append.
 */
#include "platform/text/utf16le.h"

#include "platform/text/utf8.h"

namespace tarv::utf16le {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsFirstHalf(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsSecondHalf(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) {
    // Low byte first: bytes 0x41 0x00 give unit 0x0041.
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t code_point = unit(i);
    if (IsSecondHalf(code_point)) return std::nullopt;
    if (IsFirstHalf(code_point)) {
      // i + 2 >= size means no second unit follows; otherwise the even size checked above
      // guarantees that both of its bytes exist.
      if (i + 2 >= bytes.size() || !IsSecondHalf(unit(i + 2))) return std::nullopt;
      // Example: units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra i += 2
      // consumes the second unit.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    utf8::Append(code_point, text);
  }
  return text;
}

std::string FromUtf8(std::string_view text) {
  std::string bytes;
  const auto put = [&](char32_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const long decoded = utf8::Decode(text, pos);
    // Decode lets surrogate code points through, so they are replaced here as well, because UTF-16
    // cannot encode a lone surrogate.
    const char32_t code_point = decoded < 0 || (decoded >= 0xD800 && decoded <= 0xDFFF)
                                    ? kReplacement
                                    : static_cast<char32_t>(decoded);
    if (code_point < 0x10000) {
      put(code_point);
    } else {
      // The reverse of the decoding above: 0x1F600 minus 0x10000 is 0xF600, which splits into D83D
      // and DE00.
      put(0xD800 + ((code_point - 0x10000) >> 10));
      put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

}  // namespace tarv::utf16le
