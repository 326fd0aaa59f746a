// Conversion between the program's UTF-8 text and the Latin-1 bytes of the wire.
#pragma once

#include <string>
#include <string_view>

namespace tarv::http {

// UTF-8 to ISO-8859-1: every character above U+00FF, and every byte that is not part of a valid
// UTF-8 sequence, becomes "?".
std::string Utf8ToLatin1(std::string_view utf8);

// ISO-8859-1 to UTF-8; every byte is a character.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace tarv::http
