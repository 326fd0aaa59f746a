// The 8-bit text of cipher texts: Windows-1252, the code page of the desktops that make and read
// them.
#pragma once

#include <string>
#include <string_view>

namespace tarv::cipher {

// UTF-8 to Windows-1252. A character the code page cannot hold, and a byte that is not valid UTF-8,
// becomes "?". The five byte values the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same number, as on Windows.
std::string Utf8ToWindows1252(std::string_view utf8);

// Windows-1252 to UTF-8; every byte is a character.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace tarv::cipher
