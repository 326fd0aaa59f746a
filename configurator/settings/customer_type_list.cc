/*
 * Keeps QXTARV_TIPOS_CLIENTES in memory as rows with a current position and at most one open edit,
 * and writes each change through the caller's transaction. An edit starts either from Append
 * (before_edit_ empty, so Post inserts) or from Edit or SetNombre (before_edit_ holds the old row,
 * so Post updates by its id); Cancel undoes either kind. Post fills the row's id and
 * TIPO_CLIENTE_ID before writing, then replaces the row with the one read back, which brings the
 * ERP's type name.
 */
#include "configurator/settings/customer_type_list.h"

#include <string_view>
#include <utility>

#include "platform/firebird/error.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"

namespace tarv::settings {
namespace {

// The left join keeps a listed row whose TIPO_CLIENTE_ID matches no ERP type.
constexpr std::string_view kSelect =
    "SELECT A.QXTARV_TIPO_CLIENTE_ID, A.TIPO_CLIENTE_ID, B.NOMBRE\n"
    "FROM QXTARV_TIPOS_CLIENTES A\n"
    "LEFT JOIN TIPOS_CLIENTES B ON (B.TIPO_CLIENTE_ID = A.TIPO_CLIENTE_ID)\n";

CustomerTypeRow RowOf(const fb::Statement& query) {
  CustomerTypeRow row;
  row.id = query.GetInt("QXTARV_TIPO_CLIENTE_ID");
  if (!query.IsNull("TIPO_CLIENTE_ID")) row.tipo_cliente_id = query.GetInt("TIPO_CLIENTE_ID");
  row.nombre = query.GetText("NOMBRE");
  return row;
}

void SetOptionalInt(fb::Statement& statement, std::string_view name,
                    const std::optional<std::int64_t>& value) {
  if (value) {
    statement.SetInt(name, *value);
  } else {
    statement.SetNull(name);
  }
}

}  // namespace

CustomerTypeList::CustomerTypeList(fb::Transaction& transaction) : transaction_(transaction) {}

Status CustomerTypeList::Open() {
  std::vector<CustomerTypeRow> rows;
  std::vector<std::string> names;
  // Both reads fill locals, so a failed read leaves the rows, the names and the edit state
  // untouched.
  const Status read = CatchingFailures([&] {
    fb::Statement select(transaction_, std::string(kSelect) + "ORDER BY  A.QXTARV_TIPO_CLIENTE_ID");
    select.Open();
    while (select.Fetch()) rows.push_back(RowOf(select));
    fb::Statement types(transaction_, "SELECT A.*\nFROM TIPOS_CLIENTES A\nORDER BY A.NOMBRE");
    types.Open();
    while (types.Fetch()) names.push_back(types.GetText("NOMBRE"));
    return Status::OK();
  });
  if (!read.ok()) return read;

  rows_ = std::move(rows);
  type_names_ = std::move(names);
  current_ = rows_.empty() ? std::nullopt : std::optional<std::size_t>(0);
  editing_ = false;
  before_edit_.reset();
  return Status::OK();
}

void CustomerTypeList::SetCurrent(std::size_t position) {
  if (current_ == position) return;
  // Cancel can erase an appended last row, but positions before it keep their rows. With rows 0 to
  // 2 and row 2 appended, SetCurrent(0) drops row 2 and selects row 0.
  Cancel();
  current_ = position;
}

void CustomerTypeList::Append() {
  Cancel();
  rows_.emplace_back();
  current_ = rows_.size() - 1;
  editing_ = true;
  before_edit_.reset();
}

void CustomerTypeList::Edit() {
  if (!current_ || editing_) return;
  before_edit_ = rows_[*current_];
  editing_ = true;
}

void CustomerTypeList::SetNombre(std::string nombre) {
  // Edit does nothing while an edit is open, so before_edit_ keeps the row as it was before the
  // first change.
  Edit();
  rows_[*current_].nombre = std::move(nombre);
}

Status CustomerTypeList::Post() {
  if (!editing_) return Status::OK();
  CustomerTypeRow& row = rows_[*current_];
  try {
    // Write changes the row in place, so an id drawn before a failing statement stays on the row
    // and a later Post uses it.
    Write(row);
  } catch (const fb::Error& e) {
    // The list's own unique index: the type is listed already.
    if (e.unique_index() == "QXTARV_TIPOS_CLIENTES_IDX1") return Status::AlreadyExists(e.what());
    return e.status();
  }
  editing_ = false;
  before_edit_.reset();
  return Status::OK();
}

void CustomerTypeList::Write(CustomerTypeRow& row) {
  if (!row.id) row.id = NewId();
  // An empty name leaves tipo_cliente_id as it is; for an appended row that means NULL is written.
  if (!row.nombre.empty()) row.tipo_cliente_id = TypeIdOf(row.nombre);
  if (!before_edit_) {
    fb::Statement insert(
        transaction_,
        "INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID)\n"
        "VALUES (:QXTARV_TIPO_CLIENTE_ID, :TIPO_CLIENTE_ID)");
    insert.SetInt("QXTARV_TIPO_CLIENTE_ID", *row.id);
    SetOptionalInt(insert, "TIPO_CLIENTE_ID", row.tipo_cliente_id);
    insert.Execute();
  } else {
    fb::Statement update(transaction_,
                         "UPDATE QXTARV_TIPOS_CLIENTES SET TIPO_CLIENTE_ID = :TIPO_CLIENTE_ID\n"
                         "WHERE QXTARV_TIPO_CLIENTE_ID = :OLD_QXTARV_TIPO_CLIENTE_ID");
    SetOptionalInt(update, "TIPO_CLIENTE_ID", row.tipo_cliente_id);
    update.SetInt("OLD_QXTARV_TIPO_CLIENTE_ID", *before_edit_->id);
    update.Execute();
  }
  // The read-back row replaces the edited one, giving it the ERP's NOMBRE for the stored
  // TIPO_CLIENTE_ID.
  row = ReadRow(*row.id);
}

void CustomerTypeList::Cancel() {
  if (!editing_) return;
  if (before_edit_) {
    rows_[*current_] = *before_edit_;
  } else {
    // The appended row is dropped and the row now last becomes current.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*current_));
    current_ = rows_.empty() ? std::nullopt : std::optional<std::size_t>(rows_.size() - 1);
  }
  editing_ = false;
  before_edit_.reset();
}

Status CustomerTypeList::Delete() {
  if (!current_) return Status::OK();
  // A row that was appended and never written has nothing to delete in the table.
  if (editing_ && !before_edit_) {
    Cancel();
    return Status::OK();
  }
  // Restores a changed row's old values first, so the delete uses its stored id.
  Cancel();
  const Status deleted = CatchingFailures([&] {
    fb::Statement remove(
        transaction_,
        "DELETE FROM QXTARV_TIPOS_CLIENTES\nWHERE QXTARV_TIPO_CLIENTE_ID = :OLD_QXTARV_TIPO_CLIENTE_ID");
    remove.SetInt("OLD_QXTARV_TIPO_CLIENTE_ID", *rows_[*current_].id);
    remove.Execute();
    return Status::OK();
  });
  if (!deleted.ok()) return deleted;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*current_));
  // The row after takes the deleted one's position. Deleting the last of three rows (position 2)
  // makes position 1 current.
  if (rows_.empty()) {
    current_.reset();
  } else if (*current_ >= rows_.size()) {
    current_ = rows_.size() - 1;
  }
  return Status::OK();
}

std::int64_t CustomerTypeList::NewId() {
  fb::Statement procedure(transaction_, "EXECUTE PROCEDURE GEN_CATALOGO_ID");
  procedure.Execute();
  return procedure.GetInt("CATALOGO_ID");
}

std::int64_t CustomerTypeList::TypeIdOf(const std::string& nombre) {
  fb::Statement lookup(transaction_,
                       "SELECT A.TIPO_CLIENTE_ID FROM TIPOS_CLIENTES A WHERE A.NOMBRE=:NOMBRE");
  lookup.SetText("NOMBRE", nombre);
  std::int64_t id = 0;
  fb::ReadFirstRow(lookup,
                   [&](const fb::Statement& found) { id = found.GetInt("TIPO_CLIENTE_ID"); });
  return id;
}

CustomerTypeRow CustomerTypeList::ReadRow(std::int64_t id) {
  fb::Statement refresh(
      transaction_,
      std::string(kSelect) + "WHERE A.QXTARV_TIPO_CLIENTE_ID = :OLD_QXTARV_TIPO_CLIENTE_ID");
  refresh.SetInt("OLD_QXTARV_TIPO_CLIENTE_ID", id);
  CustomerTypeRow row;
  fb::ReadFirstRow(refresh, [&](const fb::Statement& found) { row = RowOf(found); });
  return row;
}

}  // namespace tarv::settings
