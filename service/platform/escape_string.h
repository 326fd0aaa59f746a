// JSON string escaping of the values that the service's builders put into their XML text.
#ifndef TARV_SERVICE_PLATFORM_ESCAPE_STRING_H_
#define TARV_SERVICE_PLATFORM_ESCAPE_STRING_H_

#include <string>
#include <string_view>

namespace tarv::service {

// Escapes a UTF-8 value the way the service does before the value goes into an outbound XML text:
// the value is walked as UTF-16 code units and each unit appends
//   backspace, tab, line feed, form feed, carriage return -> \b \t \n \f \r double quote, slash,
//   backslash -> \" \/ \\ (a backslash before it) any other unit below 32 or above 126 -> \u and
//   four upper-case hexadecimal digits any other unit -> the character itself.
// A character beyond U+FFFF gives its two surrogate units; "año" gives "a\u00F1o". A byte that does
// not belong to a valid UTF-8 sequence stands for U+FFFD. An empty value gives an empty result.
std::string EscapeString(std::string_view value);

// The minimal JSON string escape for values that reach a JSON text without the escaping above:
// double quote and backslash get a backslash before them, control characters below 32 become \b \t
// \n \f \r or \u00XX; every other byte, UTF-8 sequences included, is kept. A clean value comes out
// unchanged.
std::string EscapeJsonMinimal(std::string_view value);

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_ESCAPE_STRING_H_
