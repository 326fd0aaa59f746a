// The product's settings rows, as the general parameters page reads and writes them.
#pragma once

#include <string>
#include <string_view>

#include "platform/firebird/transaction.h"
#include "service/platform/preferences.h"

namespace tarv::settings {

// The rows of QXTARV_CONFIG (NOMBRE, VALOR) read and written in one transaction of the caller's,
// which must be active whenever a member is called. Nothing here commits: the rows written become
// permanent with the caller's commit, and are lost with its rollback.
class SettingsRows : public service::Preferences {
 public:
  // `transaction` must outlive this object.
  explicit SettingsRows(fb::Transaction& transaction);

  // GetPrefer: the VALOR of the row named `nombre`, untrimmed; empty when there is none. Throws
  // fb::Error.
  std::string GetPrefer(std::string_view nombre) override;

  // GuardaPrefer: sets VALOR of every row named `nombre` to `valor` (the table has no unique key on
  // NOMBRE, and a reader may meet any of them), or inserts one row when there is none; the table's
  // trigger gives the new row its id. Throws fb::Error.
  void GuardaPrefer(std::string_view nombre, std::string_view valor);

 private:
  fb::Transaction& transaction_;
};

}  // namespace tarv::settings
