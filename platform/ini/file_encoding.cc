/*
 * Detects how a settings file's bytes are encoded and turns them into UTF-8 text, and encodes text
 * back in a chosen encoding. DecodeFile tries the UTF-16LE mark first, then valid UTF-8 with or
 * without its mark. It falls back to Windows-1252 only when no byte beyond ASCII forms a UTF-8
 * character. A file that mixes valid UTF-8 with other bytes is refused, with the line of the first
 * bad byte. EncodeFile passes UTF-8 through unchanged. For the other two encodings it first
 * requires the text to be valid UTF-8.
 */
#include "platform/ini/file_encoding.h"

#include <algorithm>
#include <cstddef>

#include "platform/text/utf16le.h"
#include "platform/text/utf8.h"
#include "platform/text/windows1252.h"

namespace tarv::ini {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// Both scans treat code points in the surrogate range as invalid UTF-8.
bool IsSurrogate(long code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

// The code points of `text`; nullopt when it is not valid UTF-8.
std::optional<std::u32string> Utf8CodePoints(std::string_view text) {
  std::u32string code_points;
  for (std::size_t pos = 0; pos < text.size();) {
    // utf8::Decode advances pos itself; a negative result marks a bad sequence.
    const long code_point = utf8::Decode(text, pos);
    if (code_point < 0 || IsSurrogate(code_point)) return std::nullopt;
    code_points.push_back(static_cast<char32_t>(code_point));
  }
  return code_points;
}

// How far `bytes` are UTF-8.
struct Utf8Scan {
  bool valid = true;          // every byte belongs to a UTF-8 character
  bool beyond_ascii = false;  // at least one UTF-8 character beyond ASCII (a byte order mark too)
  std::size_t first_invalid = 0;  // when not valid: the position of the first byte that is no UTF-8
};

Utf8Scan ScanUtf8(std::string_view bytes) {
  Utf8Scan scan;
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {  // most of a settings file
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    const long code_point = utf8::Decode(bytes, pos);
    if (code_point < 0 || IsSurrogate(code_point)) {
      // Only the first bad byte's position is kept. Scanning goes on so that beyond_ascii still
      // learns of valid characters later in the file.
      if (scan.valid) scan.first_invalid = at;
      scan.valid = false;
    } else if (code_point >= 0x80) {
      scan.beyond_ascii = true;
    }
  }
  return scan;
}

std::optional<std::string> EncodeWindows1252(std::u32string_view code_points) {
  std::string bytes;
  for (const char32_t code_point : code_points) {
    const std::optional<unsigned char> byte = windows1252::ByteOf(code_point);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace

Decoding DecodeFile(std::string_view bytes) {
  DecodedFile file;
  if (bytes.starts_with(kUtf16LeMark)) {
    std::optional<std::string> text = utf16le::ToUtf8(bytes.substr(kUtf16LeMark.size()));
    // A default Decoding is returned when the bytes after the UTF-16LE mark do not convert.
    if (!text) return {};
    file = {std::move(*text), FileEncoding::kUtf16Le};
  } else if (const Utf8Scan scan = ScanUtf8(bytes); scan.valid) {
    const bool marked = bytes.starts_with(kUtf8Mark);
    file = {std::string(bytes.substr(marked ? kUtf8Mark.size() : 0)),
            marked ? FileEncoding::kUtf8Bom : FileEncoding::kUtf8};
  } else if (scan.beyond_ascii) {
    const auto before = bytes.substr(0, scan.first_invalid);
    return {std::nullopt, TextProblem::kMixedEncoding,
            1 + static_cast<std::size_t>(std::ranges::count(before, '\n'))};
  } else {
    // Reached only when no byte beyond ASCII decodes as UTF-8. Every byte is then read as a single
    // Windows-1252 character.
    file = {windows1252::ToUtf8(bytes), FileEncoding::kWindows1252};
  }
  // A zero character never belongs in a settings file: the file is something else.
  if (file.text.find('\0') != std::string::npos) return {};
  return {std::move(file)};
}

std::optional<std::string> EncodeFile(std::string_view text, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8:
      return std::string(text);
    case FileEncoding::kUtf8Bom:
      return std::string(kUtf8Mark) + std::string(text);
    case FileEncoding::kUtf16Le:
    case FileEncoding::kWindows1252:
      break;
  }
  // Text that is not valid UTF-8 cannot be re-encoded. The code points are also what the
  // Windows-1252 encoder needs.
  const std::optional<std::u32string> code_points = Utf8CodePoints(text);
  if (!code_points) return std::nullopt;
  if (encoding == FileEncoding::kUtf16Le)
    return std::string(kUtf16LeMark) + utf16le::FromUtf8(text);
  // Fails when any character has no Windows-1252 byte, which makes CanEncode false for that text.
  return EncodeWindows1252(*code_points);
}

bool CanEncode(std::string_view text, FileEncoding encoding) {
  return EncodeFile(text, encoding).has_value();
}

// Both UTF-8 variants share one name; the byte order mark is not part of it.
std::string_view EncodingName(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8:
    case FileEncoding::kUtf8Bom:
      return "UTF-8";
    case FileEncoding::kUtf16Le:
      return "UTF-16LE";
    case FileEncoding::kWindows1252:
      break;
  }
  return "Windows-1252";
}

std::string TextProblemReason(const Decoding& decoding) {
  switch (decoding.problem) {
    case TextProblem::kNotText:
      break;
    case TextProblem::kMixedEncoding:
      return "mezcla UTF-8 con otra codificación en la línea " + std::to_string(decoding.line);
  }
  return "no es un archivo de texto";
}

}  // namespace tarv::ini
