// The description of one method of the server class Metodo, and what its body works with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/server_method.h"
#include "restserver/call/method_arguments.h"
#include "restserver/call/query_call.h"
#include "restserver/call/wall_clock.h"
#include "restserver/call_database.h"

namespace tarv::rest {

struct MetodoMethod;

// One call in progress, as its body sees it: the method, its arguments, its database (connected,
// access key checked; a reading method's transaction active, a writing method's not yet started:
// the writer starts it for each item, and the database also looks up the ERP's users) and the
// clock. It writes the call's error rows, for the body and for the writers it calls.
class MethodCall : public QueryCall {
 public:
  MethodCall(const MetodoMethod& method, const MethodArguments& args, CallDatabase& database,
             const WallClock& clock)
      : QueryCall(args), method_(method), database_(database), clock_(clock) {}

  const MetodoMethod& method() const { return method_; }
  CallDatabase& database() { return database_; }
  const WallClock& clock() const { return clock_; }

  fb::Transaction& transaction() override { return database_.transaction(); }
  void RestartTrans() override { database_.RestartTrans(); }
  // Writes the error row "Web Service", the method's error-row prefix + `message` (LogErrores).
  // When the row cannot be written this throws Failure with the reason, which ends the call in
  // the failure path; that path then writes no further row.
  void LogError(std::string_view message) override;
  void Write(const std::string& message) override { LogError(message); }
  // True once an error row of this call failed.
  bool log_failed() const { return log_failed_; }

  void SetNoReply() override { no_reply_ = true; }
  bool no_reply() const { return no_reply_; }

 private:
  const MetodoMethod& method_;
  CallDatabase& database_;
  const WallClock& clock_;
  bool log_failed_ = false;
  bool no_reply_ = false;
};

// A method's own work after the frame's checks: it returns the reply text. A failure it throws
// ends the call in the frame's failure path ("Error general: " + the message).
using MethodBody = std::string (*)(MethodCall& call);

// The request-trace text of a call ("Valor entrada" of its trace file).
using InputTrace = std::string (*)(const MethodArguments& args);

struct MetodoMethod {
  std::string url_name;                 // "REST_GET_ALMACENES": POST calls "update" + this
  std::vector<http::ParamSpec> params;  // input parameters, in order (the output Error takes none)
  std::string trace_word;               // first argument of GeneraLogs
  std::string error_prefix;             // before the message of its error rows
  bool reads_xml = false;               // takes XML_ENVIO: "Interface not supported" is a bad XML
  InputTrace input_trace = nullptr;
  MethodBody body = nullptr;
  // When set, the failure path answers this text for a failure that names an unknown table, and
  // writes an error row only for a general error ("Error general: "), not for a bad document or a
  // missing table. Empty: every failure answers "Error general: " (or the bad-document text) and
  // writes its row.
  std::string_view missing_tables_reply = {};
  // Whether the body writes to the company database (in a read-write transaction) or only reads it.
  DatabaseUse database_use = DatabaseUse::kReads;
};

}  // namespace tarv::rest
