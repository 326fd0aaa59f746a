#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarv::registry {

// How a registry file's text lies on disk. Registry exports come in two forms: "Windows Registry Editor
// Version 5.00" in UTF-16LE after a byte order mark, and "REGEDIT4" in the machine's ANSI code page
// (Windows-1252 for Spanish); files written by hand or by this system are UTF-8.
enum class FileEncoding {
  kUtf8,         // UTF-8 without a byte order mark; every new file
  kUtf8Bom,      // UTF-8 after its byte order mark
  kUtf16Le,      // UTF-16 little-endian after its byte order mark
  kWindows1252,  // any file that is not valid UTF-8
};

// A registry file's text in UTF-8, and the encoding it came in.
struct DecodedFile {
  std::string text;
  FileEncoding encoding = FileEncoding::kUtf8;
};

// The text of the file `bytes`, by the encoding its first bytes and its validity show. Nullopt when
// the bytes are no text: UTF-16 of an odd length or with a broken surrogate pair, or a zero character.
std::optional<DecodedFile> DecodeFile(std::string_view bytes);

// The bytes of `text` (UTF-8) in `encoding`, byte order mark included. Nullopt when a character has no
// place in Windows-1252.
std::optional<std::string> EncodeFile(std::string_view text, FileEncoding encoding);

}  // namespace tarv::registry
