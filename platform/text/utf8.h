// Reading and writing single UTF-8 characters, for the places where text changes encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarv::utf8 {

// Decodes the UTF-8 sequence starting at text[pos] and advances pos past it. `pos` must be below
// text.size(). Returns the code point, or -1 for a malformed sequence: a bad or cut-off one moves
// pos past its first byte only, an overlong or out-of-range one past all of it.
long Decode(std::string_view text, std::size_t& pos);

// True when `text` is UTF-8 throughout: every sequence well formed, and no code point that UTF-8
// may not carry (a surrogate, U+D800 to U+DFFF).
bool IsValid(std::string_view text);

// Appends the UTF-8 form of `code_point` (0 to 0x10FFFF) to `out`.
void Append(char32_t code_point, std::string& out);

// `text` in an encoding of one byte per character: each character as `byte_of` gives it, "?" where
// it gives none and for every malformed sequence.
std::string ToSingleBytes(std::string_view text, std::optional<unsigned char> (*byte_of)(char32_t));

}  // namespace tarv::utf8
