#ifndef TARV_RESTSERVER_CALL_ERROR_LOG_H_
#define TARV_RESTSERVER_CALL_ERROR_LOG_H_

#include <string>

namespace tarv::rest {

// Where a REST method writes its error rows (QXTARV_LOGS, module "Web
// Service"). The call in progress (MethodCall) is the real one; each row is
// committed in a short transaction of its own, whatever the writer's
// transaction holds.
class ErrorLog {
 public:
  virtual ~ErrorLog() = default;

  // Writes one row for `message`; the method's error-row prefix goes before
  // it. Throws a Failure (platform/status) with the text to answer when the
  // row cannot be written.
  virtual void Write(const std::string& message) = 0;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_CALL_ERROR_LOG_H_
