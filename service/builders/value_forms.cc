/*
 * Turns a database value into one of four text forms for a document: three apply the JSON escape,
 * with or without trimming, and the last writes markup entities by hand.
 */
#include "service/builders/value_forms.h"

#include "service/platform/escape_string.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service::builders {

std::string Escaped(std::string_view value) { return EscapeString(TrimControlAndBlank(value)); }

std::string Trimmed(std::string_view value) {
  return EscapeJsonMinimal(TrimControlAndBlank(value));
}

std::string Raw(std::string_view value) { return EscapeJsonMinimal(value); }

// Quotes and apostrophes pass through unchanged. For example, "a<b&c" becomes "a&lt;b&amp;c".
std::string XmlText(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

}  // namespace tarv::service::builders
