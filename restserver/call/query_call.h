#ifndef TARV_RESTSERVER_CALL_QUERY_CALL_H_
#define TARV_RESTSERVER_CALL_QUERY_CALL_H_

#include <string_view>

#include "platform/firebird/transaction.h"
#include "restserver/call/error_log.h"
#include "restserver/call/method_arguments.h"

namespace tarv::rest {

// One query call in progress, as a query method's body sees it: its arguments, its read
// transaction on the company database (connected, access key checked) and its error rows. The
// call frame's call in progress is the real one.
class QueryCall : public ErrorLog {
 public:
  const MethodArguments& args() const { return args_; }

  // The call's read-only transaction, active. Throws fb::Error while the database is not
  // connected. Statements on it are the body's own locals and must be gone before the body
  // returns.
  virtual fb::Transaction& transaction() = 0;
  // Makes sure the transaction is active again after a statement failed on it. Throws fb::Error
  // while not connected.
  virtual void RestartTrans() = 0;
  // Writes the error row "Web Service", the method's error-row prefix + `message`. Throws Failure
  // (platform/status) with the reason when the row cannot be written, which ends the call.
  virtual void LogError(std::string_view message) = 0;
  // Ends the call without a reply text, whatever the body returns: the caller then gets the
  // framework's result envelope.
  virtual void SetNoReply() = 0;

 protected:
  explicit QueryCall(const MethodArguments& args) : args_(args) {}

 private:
  const MethodArguments& args_;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_CALL_QUERY_CALL_H_
