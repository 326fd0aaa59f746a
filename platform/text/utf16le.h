// UTF-16 little-endian, the text of Windows' "Unicode" files and of registry strings, against the
// program's UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarv::utf16le {

// UTF-16LE bytes (without a byte order mark) to UTF-8; nullopt for an odd number of bytes and for
// a surrogate without its other half.
std::optional<std::string> ToUtf8(std::string_view bytes);

// UTF-8 to UTF-16LE bytes (without a byte order mark), a character beyond U+FFFF as a surrogate
// pair; a malformed sequence becomes U+FFFD.
std::string FromUtf8(std::string_view text);

}  // namespace tarv::utf16le
