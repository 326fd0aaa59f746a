/*
 * Builds the one-line XML elements that query replies are joined from.
 */
#include "restserver/queries/reply_text.h"

#include "restserver/call/text_rules.h"

namespace tarv::rest::queries {

std::string Wrapped(std::string_view tag, std::string_view value) {
  std::string text;
  text.append("<").append(tag).append(">");
  // Only the value is escaped; the tag goes in as given.
  text.append(EscapeXmlText(value));
  text.append("</").append(tag).append(">");
  return text;
}

std::string Element(std::string_view tag, std::string_view value) {
  return Wrapped(tag, value) + kCr;
}

}  // namespace tarv::rest::queries
