// Latin-1 (ISO-8859-1) against the program's UTF-8: the character set of the company databases'
// connections and of the REST server's replies.
#pragma once

#include <string>
#include <string_view>

namespace tarv::latin1 {

// Latin-1 bytes to UTF-8: every byte is the character of its own number.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to Latin-1: a character above U+00FF, and every malformed sequence, becomes "?".
std::string FromUtf8(std::string_view utf8);

// The characters of `utf8` that Latin-1 lacks, each once, in the order they first come (a malformed
// sequence as "?"); empty when Latin-1 holds them all.
std::string Outside(std::string_view utf8);

}  // namespace tarv::latin1
