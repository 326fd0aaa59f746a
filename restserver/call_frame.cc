#include "restserver/call_frame.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "restserver/access_key.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"

namespace tarv::rest {
namespace {

constexpr const char* kWrongKey = "La clave de autenticación es incorrecta.";
constexpr const char* kNoKeySetting =
    "Configure todas las preferencias desde el configurador antes de continuar. ";
constexpr const char* kInvalidXml = "El XML recibido no es válido.";

void Connect(CallDatabase& database) {
  if (Status connected = database.Conexion(); !connected.ok()) throw Failure(connected);
}

// The detail of the refusal of a company without an access key: every call fails alike, whoever
// makes it, so its rows go through the throttle of refused calls.
struct NoKeySetting {};

// The stored access key (the `Key` settings row), read in the attachment's read-only transaction.
// A key of blanks only counts as no key: it would otherwise admit every caller that sends an
// empty KEY.
std::string StoredKey(CallDatabase& database) {
  std::string key;
  {
    fb::Statement ib_query(database.read_transaction(),
                           "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = 'Key' ");
    ib_query.Open();
    if (ib_query.Fetch()) key = ib_query.GetText("VALOR");
  }
  if (TrimValue(key).empty())
    throw Failure(Status::Refused(kNoKeySetting).WithDetail(NoKeySetting{}));
  return key;
}

// The row to write for a call refused for its key with `message`: through the throttle of such
// rows when the environment has one, so that callers cannot grow the log table as fast as they
// call. None when the throttle holds it back.
std::optional<std::string> RefusedCallRow(const CallEnvironment& environment,
                                          const MetodoMethod& method, std::string_view reason,
                                          const std::string& message) {
  if (environment.refused_call_rows == nullptr) return message;
  return environment.refused_call_rows->RowFor(method.url_name + "/" + std::string(reason),
                                               message);
}

// Connects the call and reads the stored key. The pool lends an attachment used a moment ago
// without asking the server first whether it still serves; when the server has ended it since (a
// restart), the key read is the call's first request and fails on it with nothing done, so the
// call connects once more, on an attachment the pool asks about first.
std::string ConnectAndReadKey(CallDatabase& database) {
  Connect(database);
  try {
    return StoredKey(database);
  } catch (const fb::Error& failure) {
    if (!failure.IsConnectionLost()) throw;
  }
  Connect(database);
  return StoredKey(database);
}

// The reply to a call that ended on `failure`, and whether the failure path writes its error row.
struct FailureReply {
  std::string text;
  bool writes_row;
};

FailureReply ReplyTo(const MetodoMethod& method, const Status& failure) {
  const bool names_missing_tables = !method.missing_tables_reply.empty();
  if (method.reads_xml && failure.IsWrongDocument()) return {kInvalidXml, !names_missing_tables};
  if (names_missing_tables && failure.IsMissingTable())
    return {std::string(method.missing_tables_reply), false};
  return {"Error general: " + failure.message(), true};
}

// The reason an error row could not be written, as the reply gives it.
std::string RowFailureText(const Status& failure) {
  if (failure.IsMissingTable()) {
    return "La tabla QXTARV_PEDIDOS o QXTARV_LOGS no se encuentran registradas, verifique los metadatos.";
  }
  return "- Error al crear log. " + failure.message();
}

// The end of a call left for the server's stop: it is answered as the stop answers the calls it
// refuses, and leaves the stop's error row; nothing of its work was made permanent.
http::MethodReply StoppedCall(const MetodoMethod& method, CallDatabase& database) {
  // A row that cannot be written changes nothing of the reply.
  static_cast<void>(database.LogErrores(kWebServiceModule, method.error_prefix + kStoppedCallText));
  database.CerrarTrans();
  http::MethodReply reply{kStoppedCallText, kStoppedCallText};
  reply.refused_for_stop = true;
  return reply;
}

}  // namespace

void MethodCall::LogError(std::string_view message) {
  const Status written =
      database_.LogErrores(kWebServiceModule, method_.error_prefix + std::string(message));
  if (written.ok()) return;
  log_failed_ = true;
  // The reply's text is the row's failure; the call ends as a general error.
  throw Failure(Status::Failed(RowFailureText(written)));
}

http::MethodReply RunCall(const MetodoMethod& method, const CallEnvironment& environment,
                          const std::vector<http::ParamValue>& values) {
  MethodArguments args(method.params, values);
  CallDatabase database(environment, method.database_use);
  MethodCall call(method, args, database, environment.clock);
  std::string reply;
  std::string error_out;  // the output parameter Error
  // The trace holds the call's input only once the caller has shown the key: whatever an unknown
  // caller sends stays out of the program's folder.
  bool traced = false;
  const auto trace = [&](std::string_view input) {
    database.GeneraLogs(method.trace_word, input);
    traced = true;
  };
  try {
    const std::string stored_key = ConnectAndReadKey(database);
    if (!KeysMatch(args.Text("KEY"), stored_key)) {
      trace({});
      if (auto row = RefusedCallRow(environment, method, "wrong key", kWrongKey))
        call.LogError(*row);
      reply = error_out = kWrongKey;
    } else {
      trace(method.input_trace(args));
      reply = method.body(call);
    }
    database.CerrarTrans();
    // Refused when the stop's grace ended: its own reply is dropped, its row is the stop's.
    if (CallRefusedForStop()) return StoppedCall(method, database);
    if (call.no_reply()) return http::MethodReply{std::nullopt, error_out};
    return http::MethodReply{reply, error_out};
  } catch (const std::exception& failure) {
    if (!traced) trace({});
    database.CallFailed();
    database.CerrarTrans();  // the body's open work goes before its error row is written
    const Status status = StatusOf(failure);
    if (status.IsStopping() || CallRefusedForStop()) return StoppedCall(method, database);
    const FailureReply reply_to = ReplyTo(method, status);
    const std::optional<std::string> row =
        status.detail<NoKeySetting>() != nullptr
            ? RefusedCallRow(environment, method, "no key setting", reply_to.text)
            : std::optional<std::string>(reply_to.text);
    if (row && !call.log_failed() && reply_to.writes_row) {
      // A row that cannot be written changes nothing of the reply.
      static_cast<void>(database.LogErrores(kWebServiceModule, method.error_prefix + *row));
    }
    database.CerrarTrans();
    return http::MethodReply{reply_to.text, reply_to.text};
  }
}

http::ServerMethod ServerMethodOf(const MetodoMethod& method, const CallEnvironment& environment) {
  return {"update" + method.url_name, method.params,
          [&method, &environment](const std::vector<http::ParamValue>& values) {
            return RunCall(method, environment, values);
          },
          method.database_use == DatabaseUse::kWrites};
}

}  // namespace tarv::rest
