// The 32-byte key of the text cipher, made from the text key that the caller keeps as a setting.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarv::cipher {

using CipherKey = std::array<std::uint8_t, 32>;

// The key for the text key `text_key` (UTF-8): its UTF-16 little-endian form cut to the first 12
// bytes, so that only its first six UTF-16 units count, followed by 20 zero bytes. A shorter text
// key leaves zeros in its place; a malformed UTF-8 sequence counts as U+FFFD.
CipherKey KeyFromText(std::string_view text_key);

}  // namespace tarv::cipher
