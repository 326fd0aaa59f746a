#include "platform/ini/file_encoding.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/text/utf8.h"

namespace tarv::ini {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand for the C1
// control characters of the same number, as Windows itself reads them.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsSurrogate(long code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

// The code points of `text`; nullopt when it is not valid UTF-8.
std::optional<std::u32string> Utf8CodePoints(std::string_view text) {
  std::u32string code_points;
  for (std::size_t pos = 0; pos < text.size();) {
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
      if (scan.valid) scan.first_invalid = at;
      scan.valid = false;
    } else if (code_point >= 0x80) {
      scan.beyond_ascii = true;
    }
  }
  return scan;
}

std::optional<std::string> DecodeUtf16Le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string text;
  const auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t code_point = unit(i);
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return std::nullopt;  // a second half alone
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    utf8::Append(code_point, text);
  }
  return text;
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    utf8::Append(value >= 0x80 && value <= 0x9F ? kHighControls[value - 0x80] : value, text);
  }
  return text;
}

std::string EncodeUtf16Le(std::u32string_view code_points) {
  std::string bytes(kUtf16LeMark);
  const auto put = [&](char32_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  for (const char32_t code_point : code_points) {
    if (code_point < 0x10000) {
      put(code_point);
    } else {
      put(0xD800 + ((code_point - 0x10000) >> 10));
      put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

std::optional<std::string> EncodeWindows1252(std::u32string_view code_points) {
  std::string bytes;
  for (const char32_t code_point : code_points) {
    const auto high = std::ranges::find(kHighControls, code_point);
    if (high != kHighControls.end()) {
      bytes.push_back(static_cast<char>(0x80 + (high - kHighControls.begin())));
    } else if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
      bytes.push_back(static_cast<char>(code_point));
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

Decoding DecodeFile(std::string_view bytes) {
  DecodedFile file;
  if (bytes.starts_with(kUtf16LeMark)) {
    std::optional<std::string> text = DecodeUtf16Le(bytes.substr(kUtf16LeMark.size()));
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
    file = {DecodeWindows1252(bytes), FileEncoding::kWindows1252};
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
  const std::optional<std::u32string> code_points = Utf8CodePoints(text);
  if (!code_points) return std::nullopt;
  if (encoding == FileEncoding::kUtf16Le) return EncodeUtf16Le(*code_points);
  return EncodeWindows1252(*code_points);
}

bool CanEncode(std::string_view text, FileEncoding encoding) {
  return EncodeFile(text, encoding).has_value();
}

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
