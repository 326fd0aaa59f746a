#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarv::ini {

// How a settings file's text lies on disk. Files that come from Windows come in three forms:
// UTF-16LE after a byte order mark (registry exports "Windows Registry Editor Version 5.00", INI
// files saved as "Unicode"), UTF-8 after its byte order mark, and the machine's ANSI code page
// (Windows-1252 for Spanish, as "REGEDIT4" exports); files written by hand or by this system are
// UTF-8.
enum class FileEncoding {
  kUtf8,         // UTF-8 without a byte order mark; every new file
  kUtf8Bom,      // UTF-8 after its byte order mark
  kUtf16Le,      // UTF-16 little-endian after its byte order mark
  kWindows1252,  // a file that is not UTF-8 and holds no UTF-8 character beyond ASCII
};

// A file's text in UTF-8, and the encoding it came in.
struct DecodedFile {
  std::string text;
  FileEncoding encoding = FileEncoding::kUtf8;
};

// Why a file's bytes are no text this system reads.
enum class TextProblem {
  kNotText,        // UTF-16 of an odd length or with a broken surrogate pair, or a zero character
  kMixedEncoding,  // UTF-8 characters beyond ASCII beside bytes that are no UTF-8: no encoding
                   // holds both
};

// What DecodeFile found: the text, or the problem.
struct Decoding {
  std::optional<DecodedFile> file;  // set when the bytes are text
  TextProblem problem = TextProblem::kNotText;
  std::size_t line = 0;  // kMixedEncoding: the first line (from 1) holding a byte that is no UTF-8
};

// The text of the file `bytes`, by the encoding that its first bytes and its validity show. A file
// that is not valid UTF-8 is read as Windows-1252 only when it holds no UTF-8 character beyond
// ASCII: one that does is a UTF-8 file with a stray byte, and guessing would misread all its other
// characters.
Decoding DecodeFile(std::string_view bytes);

// The bytes of `text` (UTF-8) in `encoding`, byte order mark included. Nullopt when a character has
// no place in Windows-1252.
std::optional<std::string> EncodeFile(std::string_view text, FileEncoding encoding);

// True when `text` (UTF-8) can be written in `encoding`.
bool CanEncode(std::string_view text, FileEncoding encoding);

// The encoding's name as a person knows it: "UTF-8", "UTF-16LE", "Windows-1252".
std::string_view EncodingName(FileEncoding encoding);

// Why `decoding` failed, in Spanish words for a person (e.g. "no es un archivo de texto").
std::string TextProblemReason(const Decoding& decoding);

}  // namespace tarv::ini
