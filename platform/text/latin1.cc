/*
 * Converts between Latin-1 and UTF-8, relying on each Latin-1 byte equalling its Unicode code
 * point; the per-character UTF-8 work is done by the utf8 helpers.
 */
#include "platform/text/latin1.h"

#include <optional>

#include "platform/text/utf8.h"

namespace tarv::latin1 {
namespace {

std::optional<unsigned char> ByteOf(char32_t character) {
  if (character > 0xFF) return std::nullopt;
  return static_cast<unsigned char>(character);
}

}  // namespace

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound, since bytes 0x80 and above take two UTF-8 bytes.
  out.reserve(bytes.size());
  for (const char byte : bytes) utf8::Append(static_cast<unsigned char>(byte), out);
  return out;
}

std::string FromUtf8(std::string_view utf8) { return utf8::ToSingleBytes(utf8, ByteOf); }

std::string Outside(std::string_view utf8) {
  std::string outside;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const long code = utf8::Decode(utf8, pos);
    // Characters up to U+00FF fit Latin-1 and are skipped. Example: "aé€€" gives "€".
    if (code >= 0 && code <= 0xFF) continue;
    const std::string character = code < 0 ? "?" : std::string(utf8.substr(start, pos - start));
    if (outside.find(character) == std::string::npos) outside += character;
  }
  return outside;
}

}  // namespace tarv::latin1
