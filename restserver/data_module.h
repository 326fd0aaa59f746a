// TfrmDataModule: the data module of one REST call. Each call makes its own, uses it on its own
// thread and frees it before replying; nothing in it is shared between calls. It holds the
// connection to the company database (IBDatabase1) with the call's transaction (trTrans), the
// connection to the ERP's users database (IBDatabase2), and the frame's general operations.
#pragma once

#include <string>
#include <string_view>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "restserver/call_environment.h"

namespace tarv::rest {

// The most of a call's input a request trace holds.
inline constexpr size_t kTraceInputLimit = 64 * 1024;

class TfrmDataModule {
 public:
  explicit TfrmDataModule(const CallEnvironment& environment);
  // Rolls back what is open and disconnects both databases; never throws.
  ~TfrmDataModule();

  TfrmDataModule(const TfrmDataModule&) = delete;
  TfrmDataModule& operator=(const TfrmDataModule&) = delete;

  // The company database and the call's transaction, for the method bodies. Statements on trTrans
  // are the body's own locals and must be gone before the body returns.
  fb::Attachment& IBDatabase1() { return ib_database1_; }
  fb::Transaction& trTrans() { return tr_trans_; }

  // Writes the request trace "Log_metodo_M<k><stamp>.txt" beside the program through a free trace
  // slot k: the lines `metodo` + ": Fecha y hora de proceso: " + stamp, "Valor entrada: " and
  // `candea` cut to its first kTraceInputLimit bytes (never inside a character). When all four
  // slots are held it writes nothing. The trace is counted in the environment's trace folder,
  // which may remove the oldest traces. Never fails.
  void GeneraLogs(std::string_view metodo, std::string_view candea);

  // Connects IBDatabase1 to the company database named by Conexion.ini beside the program, read
  // afresh. Returns false with `error` set to the reason + " BD:" when the file is missing or the
  // connection fails (the reason is one of the fixed connect-error texts); never holds a password.
  bool Conexion(std::string& error);

  // Rolls back trTrans when active, then starts it.
  void RestartTrans();

  // The ERP user's name as stored in the users database when a user named `usuario` (letter case
  // ignored) exists there, otherwise "SYSDBA". On a failure of the lookup `error` := the failure's
  // message + " BD:" + the LR value of Conexion.ini, and the result is "SYSDBA".
  std::string BuscaUsuario(std::string_view usuario, std::string& error);

  // Writes one row (module, message, now) into QXTARV_LOGS in trTrans, after rolling back what
  // trTrans held, and commits it. A failure is reported only through `error` (passed in empty):
  // the fixed text for a missing table, otherwise `error` + "- Error al crear log. " + the message.
  void LogErrores(std::string_view modulo, std::string_view mensaje, std::string& error);

  // Ends trTrans, rolling back what is open. Never throws.
  void CerrarTrans();

  // The `no_param`-th text enclosed in double quotes in `parametro` (pairs counted from 1, quotes
  // left out); empty when there is no such pair.
  static std::string LeerParams(std::string_view parametro, int no_param);

 private:
  std::string ConexionIniPath() const;

  const CallEnvironment& environment_;
  fb::Attachment ib_database1_;
  fb::Transaction tr_trans_{ib_database1_};
  fb::Attachment ib_database2_;
};

}  // namespace tarv::rest
