#ifndef TARV_PLATFORM_XML_XML_ERROR_H_
#define TARV_PLATFORM_XML_XML_ERROR_H_

#include <stdexcept>
#include <string>

namespace tarv::xml {

// The one failure type of the document binding: a text that does not parse,
// a root of another name, a value that is not an integer, a position outside
// a collection. what() is the message the builders report as their error text.
class XmlError : public std::runtime_error {
 public:
  explicit XmlError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_XML_ERROR_H_
