#ifndef TARV_TESTS_RESTSERVER_WRITERS_COMPANY_TEST_SUPPORT_H_
#define TARV_TESTS_RESTSERVER_WRITERS_COMPANY_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/writers/sales_document_writer.h"
#include "tests/restserver/host_test_support.h"
#include "tests/restserver/table_records.h"

namespace tarv::rest::testing {

// An order header of series A for customer C-0002 from the general warehouse.
inline SalesHeader OrderHeader() {
  SalesHeader h;
  h.clave_cliente = "C-0002";
  h.serie = "A";
  h.descripcion = "Pedido web";
  h.tipo_docto = "P";
  h.usuario_creador = "TARV_VENTAS";
  h.cliente_id = 2;
  h.almacen_id = 1;
  h.moneda_id = 1;
  h.cond_pago_id = 2;
  h.vendedor_id = 1;
  return h;
}

// A fresh test company per test, one connection to it as SYSDBA and the
// transaction the writers write into (started).
class CompanyTest : public ::testing::Test {
 protected:
  CompanyTest() : erp_(company_.CompanyAsSysdba()), tx_(erp_) { tx_.Start(); }

  // Runs `sql` in a transaction of its own and commits it: seed data a test adds.
  void Seed(const std::string& sql) {
    fb::Transaction seed(erp_);
    seed.Start();
    fb::Statement(seed, sql).Execute();
    seed.Commit();
  }

  // Column V of the first row of `sql`, read in a transaction of its own (so
  // it sees only committed data); "<none>" without a row, "<null>" for NULL.
  std::string Committed(const std::string& sql) { return Read(sql, nullptr); }

  // The same, read inside the writers' transaction.
  std::string Pending(const std::string& sql) { return Read(sql, &tx_); }

  // The record of the first row of `table` where `where` holds, inside the
  // writers' transaction.
  Record PendingRecord(const std::string& table, const std::string& where) {
    return ReadRecord(tx_, table, where);
  }

  // Every column of the first row of `sql` as text ("<null>" for NULL), read
  // inside the writers' transaction; empty without a row. Columns need
  // distinct names (aliases), since they are read by name.
  std::vector<std::string> PendingRow(const std::string& sql) {
    std::vector<std::string> row;
    fb::Statement statement(tx_, sql);
    statement.Open();
    if (!statement.Fetch()) return row;
    for (int i = 0; i < statement.FieldCount(); ++i) {
      const std::string name = statement.FieldName(i);
      row.push_back(statement.IsNull(name) ? "<null>" : statement.GetText(name));
    }
    return row;
  }

  fixture::TestCompany company_;
  fb::Attachment erp_;
  fb::Transaction tx_;
  FixedClock clock_;

 private:
  std::string Read(const std::string& sql, fb::Transaction* in) {
    fb::Transaction own(erp_);
    fb::Transaction& tx = in != nullptr ? *in : own;
    if (!tx.IsActive()) tx.Start();
    std::string value = "<none>";
    {
      fb::Statement statement(tx, sql);
      statement.Open();
      if (statement.Fetch()) value = statement.IsNull("V") ? "<null>" : statement.GetText("V");
    }
    if (in == nullptr) own.Commit();
    return value;
  }
};

}  // namespace tarv::rest::testing

#endif  // TARV_TESTS_RESTSERVER_WRITERS_COMPANY_TEST_SUPPORT_H_
