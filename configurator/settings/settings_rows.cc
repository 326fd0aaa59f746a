/*
 * Reads and writes QXTARV_CONFIG rows through the caller's transaction. Reads go through
 * service::ReadPrefer; writes update first and insert only when no row matched.
 */
#include "configurator/settings/settings_rows.h"

#include "platform/firebird/statement.h"
#include "service/database/service_database.h"

namespace tarv::settings {

SettingsRows::SettingsRows(fb::Transaction& transaction) : transaction_(transaction) {}

std::string SettingsRows::GetPrefer(std::string_view nombre) {
  return service::ReadPrefer(transaction_, nombre);
}

void SettingsRows::GuardaPrefer(std::string_view nombre, std::string_view valor) {
  fb::Statement update(transaction_,
                       "UPDATE QXTARV_CONFIG SET VALOR = :VALOR\nWHERE NOMBRE = :NOMBRE ");
  update.SetText("VALOR", valor);
  update.SetText("NOMBRE", nombre);
  update.Execute();
  // No affected rows means no row has this name yet, so only then is one inserted.
  if (update.AffectedRows() > 0) return;
  fb::Statement insert(
      transaction_,
      "INSERT INTO QXTARV_CONFIG (CONFIG_ID,NOMBRE,VALOR)\nVALUES(-1,:NOMBRE,:VALOR)");
  insert.SetText("NOMBRE", nombre);
  insert.SetText("VALOR", valor);
  insert.Execute();
}

}  // namespace tarv::settings
