// The list of customer types whose customers are synchronised, as the settings page edits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/transaction.h"
#include "platform/status/status.h"

namespace tarv::settings {

// One row of QXTARV_TIPOS_CLIENTES with the ERP's name of its type.
struct CustomerTypeRow {
  std::optional<std::int64_t> id;               // QXTARV_TIPO_CLIENTE_ID; empty until first posted
  std::optional<std::int64_t> tipo_cliente_id;  // TIPO_CLIENTE_ID; empty when NULL
  std::string nombre;  // TIPOS_CLIENTES.NOMBRE, or the name chosen in an edit

  bool operator==(const CustomerTypeRow&) const = default;
};

// QXTARV_TIPOS_CLIENTES as an editable list with a current row, like a data set: rows are appended
// or changed in an edit that Post() writes or Cancel() drops, and deleted one at a time. Every
// statement runs in the caller's transaction, which must be active; nothing here commits. A failure
// is the database's, with its kind and text.
class CustomerTypeList {
 public:
  // `transaction` must outlive this object.
  explicit CustomerTypeList(fb::Transaction& transaction);

  // (Re)reads the rows, oldest id first, and the ERP's type names for the chooser; the first row
  // becomes current and any edit is dropped. A failure leaves the list as it was.
  Status Open();

  const std::vector<CustomerTypeRow>& rows() const { return rows_; }
  // TIPOS_CLIENTES.NOMBRE of every ERP type, by name: what the grid's chooser offers.
  const std::vector<std::string>& type_names() const { return type_names_; }

  // The current row's position; empty when the list has no rows.
  std::optional<std::size_t> current() const { return current_; }
  // Makes row `position` (< rows().size()) current, first dropping an edit of another row.
  void SetCurrent(std::size_t position);

  // True while the current row holds changes that are not written.
  bool editing() const { return editing_; }

  // Appends an empty row, makes it current and opens its edit (after dropping any other edit).
  void Append();
  // Opens an edit of the current row; nothing when there is none or it is already in edit.
  void Edit();
  // Sets the current row's type name (there must be a current row), opening its edit.
  void SetNombre(std::string nombre);

  // Writes the current row's edit: a row without an id first gets one from GEN_CATALOGO_ID; a row
  // with a name gets the TIPO_CLIENTE_ID of the ERP type of that name, 0 when there is none; then
  // the row is inserted or updated and read back. OK when written or when nothing was in edit. A
  // type that is already listed (the unique index QXTARV_TIPOS_CLIENTES_IDX1) fails with kind
  // kAlreadyExists. Any failure leaves the row in edit.
  Status Post();

  // Drops the current row's edit: an appended row goes away, a changed one gets its values back.
  void Cancel();

  // Deletes the current row: an appended row is dropped, a written one deleted by its id. The row
  // after it (or else the one before) becomes current. A failure leaves the row in the list.
  Status Delete();

 private:
  // A new id from the ERP's catalogue sequence procedure.
  std::int64_t NewId();
  // TIPO_CLIENTE_ID of the ERP type named `nombre`; 0 when there is none.
  std::int64_t TypeIdOf(const std::string& nombre);
  // Reads row `id` back as the list's select gives it.
  CustomerTypeRow ReadRow(std::int64_t id);

  // Post's writing of `row`, the current row in edit. Throws fb::Error.
  void Write(CustomerTypeRow& row);

  fb::Transaction& transaction_;
  std::vector<CustomerTypeRow> rows_;
  std::vector<std::string> type_names_;
  std::optional<std::size_t> current_;
  bool editing_ = false;
  // The current row as it was before its edit; empty for an appended row.
  std::optional<CustomerTypeRow> before_edit_;
};

}  // namespace tarv::settings
