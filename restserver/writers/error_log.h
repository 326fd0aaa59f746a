#ifndef TARV_RESTSERVER_WRITERS_ERROR_LOG_H_
#define TARV_RESTSERVER_WRITERS_ERROR_LOG_H_

#include <string>

namespace tarv::rest {

// Where a REST method writes its error rows (QXTARV_LOGS, module "Web
// Service"). The call frame provides the real one; writing a row ends what the
// call's transaction held open.
class ErrorLog {
 public:
  virtual ~ErrorLog() = default;

  // Writes one row for `message`; the method's error-row prefix goes before
  // it. Throws std::exception with the text to answer when the row cannot be
  // written.
  virtual void Write(const std::string& message) = 0;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_ERROR_LOG_H_
