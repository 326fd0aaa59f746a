#ifndef TARV_RESTSERVER_CALL_TEXT_RULES_H_
#define TARV_RESTSERVER_CALL_TEXT_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>

// Text rules shared by the REST writers. Texts are UTF-8.
namespace tarv::rest {

// `text` without the characters of code 32 or below at either end.
std::string TrimValue(std::string_view text);

// The number of characters (code points) of `utf8`: a length limit of the ERP
// counts characters, not bytes.
std::size_t CharacterCount(std::string_view utf8);

// The first `count` characters of `utf8` (all of it when shorter).
std::string FirstCharacters(std::string_view utf8, std::size_t count);

// `text` with "&", "<" and ">" written as entities, for a value placed in a
// hand-built XML reply.
std::string EscapeXmlText(std::string_view text);

// True when `text` equals `word` ignoring the letter case of ASCII letters.
bool EqualsIgnoringCase(std::string_view text, std::string_view word);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_CALL_TEXT_RULES_H_
