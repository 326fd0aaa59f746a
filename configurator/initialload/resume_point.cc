/*
 * Stores a catalogue's last sent element id in QXTARV_ULT_REG, each time in a short write
 * transaction of its own. It updates the row for that table with PROCESO_ID 0, or else inserts one
 * keyed by an id from GEN_CATALOGO_ID. Any failure is rolled back and returned, not thrown.
 */
#include "configurator/initialload/resume_point.h"

#include <cstdint>
#include <optional>

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"

namespace tarv::configurator::initialload {

Status RegistraUltId(fb::Transaction& write, int id, std::string_view catalogo) {
  const Status stored = CatchingFailures([&] {
    // Restarting on every call makes each point commit alone, apart from the uploads' read
    // transaction.
    if (write.IsActive()) write.Rollback();
    write.Start();
    fb::Statement find(
        write,
        "SELECT A.ULT_REG_ID FROM QXTARV_ULT_REG A  WHERE A.NOM_TABLA = :NOM_TABLA AND "
        "A.PROCESO_ID = 0");
    find.SetText("NOM_TABLA", catalogo);
    std::optional<std::int64_t> ult_reg_id;
    fb::ReadFirstRow(find,
                     [&](const fb::Statement& row) { ult_reg_id = row.GetInt("ULT_REG_ID"); });
    // The update is keyed by the found row's ULT_REG_ID rather than by the table name.
    if (ult_reg_id) {
      fb::Statement update(
          write,
          "UPDATE QXTARV_ULT_REG SET ELEMENTO_ID = :ELEMENTO_ID WHERE (ULT_REG_ID = :ULT_REG_ID); ");
      update.SetInt("ELEMENTO_ID", id);
      update.SetInt("ULT_REG_ID", *ult_reg_id);
      update.Execute();
    } else {
      // The procedure's CATALOGO_ID output becomes the new row's key.
      fb::Statement new_id(write, "EXECUTE PROCEDURE GEN_CATALOGO_ID");
      new_id.Execute();
      fb::Statement insert(
          write,
          "INSERT INTO QXTARV_ULT_REG (ULT_REG_ID, ELEMENTO_ID, NOM_TABLA, PROCESO_ID) VALUES "
          "(:ULT_REG_ID, :ELEMENTO_ID, :NOM_TABLA, :PROCESO_ID);");
      insert.SetInt("ULT_REG_ID", new_id.GetInt("CATALOGO_ID"));
      insert.SetInt("ELEMENTO_ID", id);
      insert.SetText("NOM_TABLA", catalogo);
      insert.SetInt("PROCESO_ID", 0);
      insert.Execute();
    }
    write.Commit();
    return Status::OK();
  });
  if (!stored.ok()) {
    // The point stays as it was either way: a rollback that fails too leaves the first failure to
    // tell.
    static_cast<void>(CatchingFailures([&] {
      if (write.IsActive()) write.Rollback();
      return Status::OK();
    }));
  }
  return stored;
}

}  // namespace tarv::configurator::initialload
