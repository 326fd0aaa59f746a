#ifndef TARV_SERVICE_BUILDERS_VALUE_FORMS_H_
#define TARV_SERVICE_BUILDERS_VALUE_FORMS_H_

#include <string>
#include <string_view>

// The forms in which a database value enters an outbound document. The
// document text goes into the platform's JSON body unchanged, so every value
// leaves here safe inside a JSON string: the forms the payload rules leave
// raw or only trimmed still get the minimal JSON escape (a clean value stays
// byte for byte).
namespace tarv::service::builders {

// Trimmed of characters of code 32 or below, then escaped with EscapeString.
std::string Escaped(std::string_view value);

// Trimmed of characters of code 32 or below, with the minimal JSON escape.
std::string Trimmed(std::string_view value);

// As stored, with the minimal JSON escape.
std::string Raw(std::string_view value);

// "&", "<" and ">" written as entities, for values of texts built by hand
// rather than through a document.
std::string XmlText(std::string_view value);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_VALUE_FORMS_H_
