#include "restserver/call_frame.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "restserver/access_key.h"
#include "restserver/writers/text_rules.h"

namespace tarv::rest {
namespace {

constexpr const char* kWrongKey = "La clave de autenticación es incorrecta.";
constexpr const char* kNoKeySetting =
    "Configure todas las preferencias desde el configurador antes de continuar. ";
constexpr const char* kInvalidXml = "El XML recibido no es válido.";

void Connect(TfrmDataModule& dm) {
  std::string error;
  if (!dm.Conexion(error) || !error.empty()) throw std::runtime_error(error);
}

// The stored access key (the `Key` settings row), read in the attachment's read-only transaction.
// A key of blanks only counts as no key: it would otherwise admit every caller that sends an
// empty KEY.
std::string StoredKey(TfrmDataModule& dm) {
  std::string key;
  {
    fb::Statement ib_query(dm.trRead(), "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = 'Key' ");
    ib_query.Open();
    if (ib_query.Fetch()) key = ib_query.GetText("VALOR");
  }
  if (TrimValue(key).empty()) throw std::runtime_error(kNoKeySetting);
  return key;
}

// Connects the call and reads the stored key. The pool lends an attachment used a moment ago
// without asking the server first whether it still serves; when the server has ended it since (a
// restart), the key read is the call's first request and fails on it with nothing done, so the
// call connects once more, on an attachment the pool asks about first.
std::string ConnectAndReadKey(TfrmDataModule& dm) {
  Connect(dm);
  try {
    return StoredKey(dm);
  } catch (const fb::Error& failure) {
    if (!failure.IsConnectionLost()) throw;
  }
  Connect(dm);
  return StoredKey(dm);
}

std::string FailureText(const MetodoMethod& method, const std::string& message) {
  if (method.reads_xml && message.find("Interface not supported") != std::string::npos) {
    return kInvalidXml;
  }
  if (!method.missing_tables_reply.empty() && message.find("Table unknown") != std::string::npos) {
    return std::string(method.missing_tables_reply);
  }
  return "Error general: " + message;
}

// Whether the failure path writes an error row for the reply `error`.
bool FailureWritesRow(const MetodoMethod& method, const std::string& error) {
  return method.missing_tables_reply.empty() || error.starts_with("Error general: ");
}

}  // namespace

void MethodCall::LogError(std::string_view message) {
  std::string log_error;
  dm_.LogErrores(kWebServiceModule, method_.error_prefix + std::string(message), log_error);
  if (!log_error.empty()) {
    log_failed_ = true;
    throw std::runtime_error(log_error);
  }
}

http::MethodReply RunCall(const MetodoMethod& method, const CallEnvironment& environment,
                          const std::vector<http::ParamValue>& values) {
  MethodArguments args(method.params, values);
  TfrmDataModule dm(environment, method.database_use);
  MethodCall call(method, args, dm);
  std::string reply;
  std::string error_out;  // the output parameter Error
  // The trace holds the call's input only once the caller has shown the key: whatever an unknown
  // caller sends stays out of the program's folder.
  bool traced = false;
  const auto trace = [&](std::string_view input) {
    dm.GeneraLogs(method.trace_word, input);
    traced = true;
  };
  try {
    const std::string stored_key = ConnectAndReadKey(dm);
    if (!KeysMatch(args.Text("KEY"), stored_key)) {
      trace({});
      const std::optional<std::string> row =
          environment.wrong_key_rows ? environment.wrong_key_rows->RowFor(method.url_name, kWrongKey)
                                     : std::optional<std::string>(kWrongKey);
      if (row) call.LogError(*row);
      reply = error_out = kWrongKey;
    } else {
      trace(method.input_trace(args));
      reply = method.body(call);
    }
    dm.CerrarTrans();
    if (call.no_reply()) return http::MethodReply{std::nullopt, error_out};
    return http::MethodReply{reply, error_out};
  } catch (const std::exception& failure) {
    if (!traced) trace({});
    dm.CallFailed();
    std::string error = FailureText(method, failure.what());
    if (!call.log_failed() && FailureWritesRow(method, error)) {
      std::string ignored;  // a row that cannot be written changes nothing of the reply
      dm.LogErrores(kWebServiceModule, method.error_prefix + error, ignored);
    }
    dm.CerrarTrans();
    return http::MethodReply{error, error};
  }
}

http::ServerMethod ServerMethodOf(const MetodoMethod& method, const CallEnvironment& environment) {
  return {"update" + method.url_name, method.params,
          [&method, &environment](const std::vector<http::ParamValue>& values) {
            return RunCall(method, environment, values);
          }};
}

}  // namespace tarv::rest
