// Files that Windows programs save in "Unicode", as tests write them.
#ifndef TARV_TESTS_PLATFORM_TEXT_UTF16_LE_BYTES_H_
#define TARV_TESTS_PLATFORM_TEXT_UTF16_LE_BYTES_H_

#include <string>
#include <string_view>

namespace tarv::testing {

// `text` as UTF-16LE bytes after the byte order mark, as Notepad saves a "Unicode" file and regedit
// exports the registry.
inline std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace tarv::testing

#endif  // TARV_TESTS_PLATFORM_TEXT_UTF16_LE_BYTES_H_
