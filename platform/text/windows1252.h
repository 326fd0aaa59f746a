// Windows-1252, the ANSI code page of Spanish Windows, against Unicode: files that come from
// Windows and the configurator's cipher texts are in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarv::windows1252 {

// The character of `byte`. Bytes 0x80 to 0x9F hold the code page's own characters (the euro sign,
// typographic quotes and dashes, Š, Œ, Ÿ, ...); the five it leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the C1 control characters of the same number, as Windows itself reads them;
// every other byte is the Latin-1 character of its number.
char32_t CharacterOf(unsigned char byte);

// The byte of `character`; nullopt when the code page has none.
std::optional<unsigned char> ByteOf(char32_t character);

// Windows-1252 bytes to UTF-8; every byte is a character.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252: a character the code page cannot hold, and every malformed sequence,
// becomes "?".
std::string FromUtf8(std::string_view utf8);

}  // namespace tarv::windows1252
