/*
 * Reads one settings row by name, either inside the caller's active read transaction or in a short
 * one that GetPrefer starts and ends itself.
 */
#include "service/database/transaction_preferences.h"

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"

namespace tarv::service {

std::string ReadPrefer(fb::Transaction& read, std::string_view nombre) {
  fb::Statement query(read, "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = :NOMBRE ");
  query.SetText("NOMBRE", nombre);
  std::string valor;
  fb::ReadFirstRow(query, [&](const fb::Statement& row) { valor = row.GetText("VALOR"); });
  return valor;
}

std::string TransactionPreferences::GetPrefer(std::string_view nombre) {
  // Only a transaction started here is committed or rolled back; one the caller started is left
  // open as it was.
  const bool own_transaction = !read_.IsActive();
  if (own_transaction) read_.Start();
  try {
    std::string valor = ReadPrefer(read_, nombre);
    if (own_transaction) read_.Commit();
    return valor;
  } catch (...) {
    // Rolls back only a transaction started here, then rethrows the original error to the caller.
    if (own_transaction && read_.IsActive()) read_.Rollback();
    throw;
  }
}

}  // namespace tarv::service
