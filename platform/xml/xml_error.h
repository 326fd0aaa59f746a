#ifndef TARV_PLATFORM_XML_XML_ERROR_H_
#define TARV_PLATFORM_XML_XML_ERROR_H_

#include <string>

#include "platform/status/failure.h"

namespace tarv::xml {

// The one failure type of the document binding: a text that does not parse,
// a root of another name, a value that is not an integer, a position outside
// a collection. what() is the message the builders report as their error text.
// Its status() is of kind kWrongDocument for a root of another name, kFailed
// for every other failure.
class XmlError : public Failure {
 public:
  explicit XmlError(const std::string& message, Status::Kind kind = Status::Kind::kFailed)
      : Failure(Status(kind, message)) {}
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_XML_ERROR_H_
