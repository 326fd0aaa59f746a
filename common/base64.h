#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/") and "=" padding. The
// encoder writes one unbroken line. The decoder is lenient: it drops every character outside the
// alphabet (padding, blanks, line breaks, anything else) wherever it stands and decodes what is
// left. All functions are stateless and safe to call from any thread.
namespace tarv::base64 {

// Returns the Base64 text of the `count` bytes at `data`: padded with "=" to a multiple of four
// characters (4 x ceil(count / 3)), without line breaks or blanks. Zero bytes give the empty text.
std::string BinToStr(const void* data, std::size_t count);

// The same for a span of bytes or a byte string.
inline std::string BinToStr(std::span<const std::uint8_t> bytes) {
  return BinToStr(bytes.data(), bytes.size());
}
inline std::string BinToStr(std::string_view bytes) { return BinToStr(bytes.data(), bytes.size()); }

// Removes, in place, every character that is not in the alphabet, closing the gaps; a zero byte
// ends the text and is dropped with everything after it. Returns the number of characters kept,
// which is also the new length of `text`.
std::size_t StripInvalid(std::string& text);

// Decodes `text` after dropping its invalid characters (see StripInvalid; a zero byte ends the
// text). With n valid characters left, a last group of 2 or 3 characters yields 1 or 2 bytes and
// their leftover bits are ignored. Returns nullopt when n leaves one character over a multiple of
// four; that text yields no bytes at all. An empty or wholly invalid text gives an empty vector.
std::optional<std::vector<std::uint8_t>> StrToBin(std::string_view text);

// Decodes `text` as StrToBin does and writes the bytes to `out` at its current position. A rejected
// text writes nothing and reports nothing. Characters other than plain ASCII never belong to the
// alphabet, so every byte of a multi-byte UTF-8 character is skipped.
void StrToStream(std::string_view text, std::ostream& out);

}  // namespace tarv::base64
