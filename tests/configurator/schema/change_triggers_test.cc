// The change-capture triggers, driven by an ERP user who connects with the role USUARIO_MICROSIP.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/firebird/error.h"
#include "platform/firebird/transaction.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::schema {
namespace {

using testing::SchemaTestCompany;
using Rows = std::vector<std::string>;

// What the triggers queued: pending events as "<kind> <element> <type>[ <secondary key>]" in queue
// order, then the listed purchases as "DOCTOS_CM <id>".
constexpr const char* kQueuedSql =
    "SELECT QUEUED FROM ("
    " SELECT 0 AS QUEUE, QXTARV_GTT_EVENTO_ID AS ID,"
    "  NOM_TABLA || ' ' || ELEMENTO_ID || ' ' || TIPO || COALESCE(' ' || TRIM(ELEMENTO_ID2), '') AS QUEUED"
    " FROM QXTARV_GTT_EVENTOS"
    " UNION ALL SELECT 1, DOCTO_CM_ID, 'DOCTOS_CM ' || DOCTO_CM_ID FROM QXTARV_DOCTOS_CM)"
    " ORDER BY QUEUE, ID";

// One scenario of the table-driven test. All scenarios run in turn against the same company, so
// what one leaves behind is the starting point of the next. For example, the case that renames
// customer 900106 has no setup: it relies on the case before it, which created that customer with
// type 73 and listed type 73. The order and deletion cases likewise use kOrders, which is inserted
// only once. Reordering or removing a case can change what later cases see.
struct TriggerCase {
  // Passed to SCOPED_TRACE, so every failing expectation names the case it came from.
  std::string name;
  Rows setup;   // as SYSDBA, before the queues are emptied
  Rows change;  // as the ERP user, in one transaction that commits
  Rows queued;  // what the triggers queued
};

// Each customer case runs this first, so an OpcClientes row left by an earlier case does not
// decide the next one; the "no option row" case runs only this.
const std::string kNoCustomerOption = "DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'OpcClientes'";
// The value is placed between quotes as given. The cases use it with "O", "T", "" and "X", and one
// case inserts two rows to show that the oldest one decides.
std::string CustomerOption(const std::string& value) {
  return "INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'OpcClientes', '" +
         value + "')";
}
// Customer type 71 is listed for synchronisation, type 72 is not.
const std::string kListType71 =
    "UPDATE OR INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (900071, 71)";
// The type is spliced in as SQL text, so "NULL" stores a NULL and "0" a zero. For example,
// NewCustomer(900102, "NULL") gives VALUES (900102, 'Cliente 900102', NULL). The cases expect
// neither form to be queued under any option.
std::string NewCustomer(int id, const std::string& type) {
  return "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE, TIPO_CLIENTE_ID) VALUES (" +
         std::to_string(id) + ", 'Cliente " + std::to_string(id) + "', " + type + ")";
}
// Touches only NOMBRE, so the update path of the customer trigger runs and an event of type A is
// expected, as in the 900106 and 900111 cases.
std::string RenameCustomer(int id) {
  return "UPDATE CLIENTES SET NOMBRE = 'Otro nombre' WHERE CLIENTE_ID = " + std::to_string(id);
}

// Removes every registry row for the walk-in customer, including both rows the repeated-row case
// inserts, so each counter-sale case starts with only its own rows.
const std::string kNoWalkInCustomer = "DELETE FROM REGISTRY WHERE NOMBRE = 'CLIENTE_EVENTUAL_ID'";
// registry_id differs between the two rows of the repeated-row case. The value is stored as text,
// and the cases expect a non-numeric one to act as customer 0.
std::string WalkInCustomer(int registry_id, const std::string& value) {
  return "INSERT INTO REGISTRY (ELEMENTO_ID, NOMBRE, VALOR) VALUES (" +
         std::to_string(registry_id) + ", 'CLIENTE_EVENTUAL_ID', '" + value + "')";
}
// customer is SQL text, as in NewCustomer's type; the folio is "M" plus the id, and type defaults
// to "V". The first counter-sale case expects only 900312 to be queued: 900311 goes to the walk-in
// customer, 900313 has a NULL customer and 900314 has type D.
std::string NewCounterSale(int id, const std::string& customer, const std::string& type = "V") {
  return "INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) VALUES (" +
         std::to_string(id) + ", '" + type + "', 'M" + std::to_string(id) + "', " + customer + ")";
}

// Sales documents: an order A00900201 that the platform created, and one (A00900202) it did not.
const Rows kOrders = {
    "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, ESTATUS) VALUES (900201, 'P', 'A00900201', 'P')",
    "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, ESTATUS) VALUES (900202, 'P', 'A00900202', 'P')",
    "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP) VALUES (900201, 'A00900201')",
};

// Ids are kept apart per area (9000xx articles, 9001xx customers, 9002xx orders and so on), so
// rows that survive from earlier cases never clash with a later case's keys. Each expected list
// must follow kQueuedSql's ORDER BY, with events before listed purchases.
std::vector<TriggerCase> Cases() {
  return {
      // Articles.
      {"new article",
       {},
       {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900001, 'Tornillo')"},
       {"ARTICULOS 900001 I"}},
      {"changed article",
       {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900002, 'Tuerca')"},
       {"UPDATE ARTICULOS SET NOMBRE = 'Tuerca 1/2' WHERE ARTICULO_ID = 900002"},
       {"ARTICULOS 900002 A"}},
      {"new article changed in the same transaction",
       {},
       {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900003, 'Clavo')",
        "UPDATE ARTICULOS SET NOMBRE = 'Clavo 2' WHERE ARTICULO_ID = 900003"},
       {"ARTICULOS 900003 I"}},
      {"deleted article",
       {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900004, 'Rondana')"},
       {"DELETE FROM ARTICULOS WHERE ARTICULO_ID = 900004"},
       {}},

      // Customers.
      {"option O: every customer with a type",
       {kNoCustomerOption, CustomerOption("O")},
       {NewCustomer(900101, "72")},
       {"CLIENTES 900101 I"}},
      {"customer without a type, whatever the option",
       {kNoCustomerOption, CustomerOption("O")},
       {NewCustomer(900102, "NULL"), NewCustomer(900103, "0")},
       {}},
      {"customer without a type, even with type 0 listed",
       {kNoCustomerOption, CustomerOption("T"),
        "INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (900070, 0)"},
       {NewCustomer(900112, "NULL"), NewCustomer(900113, "0")},
       {}},
      {"option T: a listed type",
       {kNoCustomerOption, CustomerOption("T"), kListType71},
       {NewCustomer(900104, "71")},
       {"CLIENTES 900104 I"}},
      {"option T: a type not listed",
       {kNoCustomerOption, CustomerOption("T"), kListType71},
       {NewCustomer(900105, "72")},
       {}},
      {"option T: listing a type later records nothing by itself",
       {kNoCustomerOption, CustomerOption("T"), NewCustomer(900106, "73")},
       {"INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (900073, 73)"},
       {}},
      {"option T: the next change of a customer of a newly listed type",
       {},
       {RenameCustomer(900106)},
       {"CLIENTES 900106 A"}},
      {"no option row", {kNoCustomerOption}, {NewCustomer(900107, "71")}, {}},
      {"empty option", {kNoCustomerOption, CustomerOption("")}, {NewCustomer(900108, "71")}, {}},
      {"unknown option", {kNoCustomerOption, CustomerOption("X")}, {NewCustomer(900109, "71")}, {}},
      {"deleted customer",
       {kNoCustomerOption, CustomerOption("O"), NewCustomer(900110, "71")},
       {"DELETE FROM CLIENTES WHERE CLIENTE_ID = 900110"},
       {}},
      {"repeated option row: the customer is saved and the oldest row decides",
       {kNoCustomerOption, CustomerOption("O"), CustomerOption("X"), NewCustomer(900111, "72")},
       {RenameCustomer(900111)},
       {"CLIENTES 900111 A"}},

      // Orders created from the platform.
      {"status change of a platform order",
       kOrders,
       {"UPDATE DOCTOS_VE SET ESTATUS = 'S' WHERE DOCTO_VE_ID = 900201"},
       {"PEDIDOS 900201 A"}},
      {"status change of an order the platform did not create",
       {},
       {"UPDATE DOCTOS_VE SET ESTATUS = 'S' WHERE DOCTO_VE_ID = 900202"},
       {}},
      {"change of another column of a platform order",
       {},
       {"UPDATE DOCTOS_VE SET ORDEN_COMPRA = 'OC-1' WHERE DOCTO_VE_ID = 900201"},
       {}},
      {"two platform documents with the order's folio",
       {"INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP) VALUES (900203, 'A00900201')"},
       {"UPDATE DOCTOS_VE SET ESTATUS = 'C' WHERE DOCTO_VE_ID = 900201"},
       {"PEDIDOS 900201 A"}},
      {"deleted platform order", {}, {"DELETE FROM DOCTOS_VE WHERE DOCTO_VE_ID = 900201"}, {}},

      // Counter sales.
      {"counter sales to the walk-in customer and to another",
       {kNoWalkInCustomer, WalkInCustomer(900300, "900301")},
       {NewCounterSale(900311, "900301"), NewCounterSale(900312, "900302"),
        NewCounterSale(900313, "NULL"), NewCounterSale(900314, "900302", "D")},
       {"VENTAS-MOSTRADOR 900312 I"}},
      {"no walk-in customer row",
       {kNoWalkInCustomer},
       {NewCounterSale(900321, "900301"), NewCounterSale(900322, "0")},
       {"VENTAS-MOSTRADOR 900321 I"}},
      {"walk-in customer that is not a number counts as 0",
       {kNoWalkInCustomer, WalkInCustomer(900300, "mostrador")},
       {NewCounterSale(900331, "900301"), NewCounterSale(900332, "0")},
       {"VENTAS-MOSTRADOR 900331 I"}},
      {"repeated walk-in customer row: the sale is saved and the first row decides",
       {kNoWalkInCustomer, WalkInCustomer(900300, "900301"), WalkInCustomer(900399, "900302")},
       {NewCounterSale(900341, "900301"), NewCounterSale(900342, "900302")},
       {"VENTAS-MOSTRADOR 900342 I"}},

      // Prices and stock.
      {"new and changed price rows",
       {"INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, MONEDA_ID) "
        "VALUES (900402, 900001, 1, 10, 1)"},
       {"INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, MONEDA_ID) "
        "VALUES (900401, 900001, 1, 12.5, 1)",
        "UPDATE PRECIOS_ARTICULOS SET PRECIO = 11 WHERE PRECIO_ARTICULO_ID = 900402"},
       {"PRECIOS_ARTICULOS 900401 I", "PRECIOS_ARTICULOS 900402 A"}},
      {"deleted price row",
       {},
       {"DELETE FROM PRECIOS_ARTICULOS WHERE PRECIO_ARTICULO_ID = 900401"},
       {}},
      {"several stock rows of one article",
       {"INSERT INTO SALDOS_IN (ARTICULO_ID, ALMACEN_ID, ANO, MES, ENTRADAS_UNIDADES) VALUES (900001, 1, 2026, 1, 5)"},
       {"INSERT INTO SALDOS_IN (ARTICULO_ID, ALMACEN_ID, ANO, MES, ENTRADAS_UNIDADES) VALUES (900001, 2, 2026, 1, 3)",
        "INSERT INTO SALDOS_IN (ARTICULO_ID, ALMACEN_ID, ANO, MES, ENTRADAS_UNIDADES) VALUES (900001, 1, 2026, 2, 1)",
        "UPDATE SALDOS_IN SET SALIDAS_UNIDADES = 2 WHERE ARTICULO_ID = 900001 AND ALMACEN_ID = 1 AND MES = 1"},
       {"EXISTENCIA_ARTICULOS 900001 I"}},
      {"deleted stock row",
       {},
       {"DELETE FROM SALDOS_IN WHERE ARTICULO_ID = 900001 AND ALMACEN_ID = 2"},
       {}},

      // Quotes and purchases.
      {"new quote carries its folio, a new order records nothing",
       {},
       {"INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO) VALUES (900501, 'C', 'C00000042')",
        "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO) VALUES (900502, 'P', 'A00000042')"},
       {"COTIZACIONES 900501 A C00000042"}},
      {"purchases are listed, other purchase documents are not",
       {},
       {"INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO) VALUES (900601, 'C', 'K00000001')",
        "INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO) VALUES (900602, 'R', 'K00000002')"},
       {"DOCTOS_CM 900601"}},
  };
}

// Each test gets its own fixture object and so its own company, already at the current schema.
// Setup statements go through company_, and the changes under test go through the ERP user's
// attachment.
class ChangeTriggersTest : public ::testing::Test {
 protected:
  // Connects once per test; every ChangeAsErpUser call reuses this attachment with a new
  // transaction.
  void SetUp() override { erp_user_ = company_.ConnectAsErpUser(); }

  // Clears both queues that kQueuedSql reads, so rows queued by earlier cases or by the setup
  // statements are not compared. It must run after the setup and before the change.
  void EmptyQueues() {
    company_.Execute("DELETE FROM QXTARV_GTT_EVENTOS");
    company_.Execute("DELETE FROM QXTARV_DOCTOS_CM");
  }

  // Runs `statements` as the ERP user in one transaction, committed or rolled back.
  void ChangeAsErpUser(const Rows& statements, bool commit) {
    // A fresh transaction on the ERP user's attachment. All of a case's statements run inside it,
    // which the "new article changed in the same transaction" case depends on.
    fb::Transaction transaction(*erp_user_);
    transaction.Start();
    for (const std::string& statement : statements) transaction.ExecuteAsGiven(statement);
    // Commit is the path of the table-driven test. Rollback is used only by
    // RolledBackChangeLeavesNoEvent, to show that queued rows are undone with the change.
    if (commit) {
      transaction.Commit();
    } else {
      transaction.Rollback();
    }
  }

  SchemaTestCompany company_{SchemaTestCompany::Start::kCurrentSchema};
  // Owned connection of the ERP user. It is declared after company_, so it is destroyed first and
  // its attachment closes before the company it belongs to.
  std::unique_ptr<fb::Attachment> erp_user_;
};

// Every case shares this one database, in the order Cases() returns them.
TEST_F(ChangeTriggersTest, EachChangeQueuesWhatTheSynchronisationNeeds) {
  for (const TriggerCase& trigger_case : Cases()) {
    SCOPED_TRACE(trigger_case.name);
    // A statement that throws is reported as a failure of this case only; the queues are still
    // compared and the loop moves on. If setup throws, EmptyQueues is skipped, so rows from
    // earlier work may also appear in the comparison.
    try {
      for (const std::string& statement : trigger_case.setup) company_.Execute(statement);
      EmptyQueues();
      ChangeAsErpUser(trigger_case.change, /*commit=*/true);
    } catch (const fb::Error& error) {
      ADD_FAILURE() << "a change failed: " << error.what();
    }
    // Compares the whole list, so a missing event, an extra one or a different order all fail. For
    // example, the insert and then update of article 900003 must leave the single row "ARTICULOS
    // 900003 I".
    EXPECT_EQ(company_.QueryTexts(kQueuedSql), trigger_case.queued);
  }
}

// Runs on a fresh company, with option O set so the customer insert qualifies. Under commit, the
// table cases show each of the four statements queuing a row: ARTICULOS 900001 I, CLIENTES 900101
// I, the quote and DOCTOS_CM 900601. An empty result therefore shows the rollback removed them
// all.
TEST_F(ChangeTriggersTest, RolledBackChangeLeavesNoEvent) {
  company_.Execute(CustomerOption("O"));
  EmptyQueues();
  ChangeAsErpUser(
      {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900001, 'Tornillo')",
       NewCustomer(900101, "71"),
       "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO) VALUES (900501, 'C', 'C00000042')",
       "INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO) VALUES (900601, 'C', 'K00000001')"},
      /*commit=*/false);
  EXPECT_EQ(company_.QueryTexts(kQueuedSql), Rows{});
}

}  // namespace
}  // namespace tarv::schema
