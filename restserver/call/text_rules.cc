/*
 * Byte-level helpers over UTF-8 text: characters are told apart by their lead bytes, and only
 * ASCII bytes are trimmed or case-folded.
 */
#include "restserver/call/text_rules.h"

namespace tarv::rest {

namespace {

// The unsigned cast keeps bytes of 128 and up, the parts of multibyte characters, from counting as
// blanks; tab, newline and space all do.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// A UTF-8 continuation byte (10xxxxxx) belongs to the character before it.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string TrimValue(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  // An empty or all-blank text leaves first equal to last and gives an empty string.
  return std::string(text.substr(first, last - first));
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    if (!IsContinuation(c)) ++count;
  }
  return count;
}

std::string FirstCharacters(std::string_view utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (IsContinuation(utf8[i])) continue;
    // Stops at the lead byte of character count+1, so a character's continuation bytes stay with
    // it: "año" (4 bytes) with count 2 gives "añ", its first 3 bytes, and count 0 gives an empty
    // string.
    if (seen == count) return std::string(utf8.substr(0, i));
    ++seen;
  }
  return std::string(utf8);
}

std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  // Sizes are compared in bytes; a non-ASCII byte must match exactly, since LowerAscii leaves it
  // as it is.
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(word[i])) return false;
  }
  return true;
}

}  // namespace tarv::rest
