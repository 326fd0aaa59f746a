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
  out.reserve(bytes.size());
  for (const char byte : bytes) utf8::Append(static_cast<unsigned char>(byte), out);
  return out;
}

std::string FromUtf8(std::string_view utf8) { return utf8::ToSingleBytes(utf8, ByteOf); }

}  // namespace tarv::latin1
