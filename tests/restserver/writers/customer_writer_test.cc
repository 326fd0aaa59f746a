// The customer write on the test company: every column of every row it writes or rewrites,
// compared whole with what its values give (CLIENTES, DIRS_CLIENTES, CLAVES_CLIENTES, PAISES,
// ESTADOS, CIUDADES), the identity rule (key of any role, then name), and the failures of the
// write with their kinds, the busy and the lost database made for real.
#include "restserver/writers/customer_writer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "restserver/writers/write_failure.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

using Strings = std::vector<std::string>;
using testing::Differences;
using testing::Record;
using testing::Stamped;
using testing::With;

// Catalogue entries whose ids no other column of a customer's rows holds, so that a value written
// into the wrong column shows.
constexpr const char* kCatalogues[] = {
    "INSERT INTO MONEDAS (MONEDA_ID, NOMBRE) VALUES (31, 'Euros')",
    "INSERT INTO CONDICIONES_PAGO (COND_PAGO_ID, NOMBRE) VALUES (32, '60 días')",
    "INSERT INTO TIPOS_CLIENTES (TIPO_CLIENTE_ID, NOMBRE) VALUES (33, 'Mayoristas')",
    "INSERT INTO ZONAS_CLIENTES (ZONA_CLIENTE_ID, NOMBRE) VALUES (34, 'Sur')",
    "INSERT INTO VENDEDORES (VENDEDOR_ID, NOMBRE) VALUES (35, 'Lucía Núñez')",
    "INSERT INTO COBRADORES (COBRADOR_ID, NOMBRE) VALUES (36, 'Óscar Peña')",
    "INSERT INTO VIAS_EMBARQUE (VIA_EMBARQUE_ID, NOMBRE) VALUES (37, 'Flete')",
    "INSERT INTO PAISES (PAIS_ID, NOMBRE) VALUES (38, 'España')",
    "INSERT INTO ESTADOS (ESTADO_ID, NOMBRE, PAIS_ID) VALUES (39, 'Andalucía', 38)",
    "INSERT INTO CIUDADES (CIUDAD_ID, NOMBRE, ESTADO_ID) VALUES (40, 'Sevilla', 39)",
};

// A customer the ERP does not have, every value its own.
CustomerValues NewCustomer() {
  CustomerValues v;
  v.nombre = "Abarrotes La Estrella";
  v.contacto1 = "Luis Peña";
  v.contacto2 = "Marta Ibáñez";
  v.rfc = "AES101010AB1";
  v.clave = "W-100";
  v.estatus = "V";
  // Lower case against the catalogue's 'Mayoristas', yet the expected TIPO_CLIENTE_ID is 33: the
  // type is found whatever the letter case. The zona "SUR" resolving to 34 and the moneda "euros"
  // resolving to 31 show the same.
  v.tipo_cliente = "mayoristas";
  v.zona = "SUR";
  v.calle = "Hidalgo";
  v.num_int = "3B";
  v.num_ext = "10";
  v.colonia = "Centro";
  v.poblacion = "Tonalá";
  v.referencia = "Junto al mercado";
  v.ciudad = "Sevilla";
  v.estado = "Andalucía";
  v.pais = "España";
  v.telefono1 = "331";
  v.telefono2 = "332";
  v.fax = "333";
  v.email = "a@b.mx";
  v.moneda = "euros";
  v.condicion_pago = "60 días";
  v.vendedor = "Lucía Núñez";
  v.cobrador = "Óscar Peña";
  v.limite_credito = "1500.5";
  v.codigo_postal = "45200";
  // Exactly as the catalogue writes it. OptionalValuesWriteNulls shows that "flete" finds nothing.
  v.via_embarque = "Flete";
  return v;
}

constexpr char kNow[] = "05/03/2024 14:07:09";  // the test clock's time

// The columns of CLIENTES that NewCustomer()'s values set, on a new row and on an update alike.
Record CustomerColumns() {
  // The ids are those of kCatalogues, which no other column holds. MONEDA_ID and TIPO_CLIENTE_ID
  // are absent because an update keeps an existing customer's values. The new-customer test adds
  // them itself.
  return {{"NOMBRE", "Abarrotes La Estrella"},
          {"CONTACTO1", "Luis Peña"},
          {"CONTACTO2", "Marta Ibáñez"},
          {"ESTATUS", "V"},
          {"COND_PAGO_ID", "32"},
          {"COBRADOR_ID", "36"},
          {"VENDEDOR_ID", "35"},
          {"LIMITE_CREDITO", "1500.5"},
          {"ZONA_CLIENTE_ID", "34"},
          {"USUARIO_ULT_MODIF", "SYSDBA"},
          {"FECHA_HORA_ULT_MODIF", kNow}};
}

// The columns of a principal address that NewCustomer()'s values set, on insert and update alike.
Record AddressColumns() {
  // CALLE joins the street, the interior number and the exterior number on one line, then the
  // colonia and población, then the referencia, each line ended by "\r\n". CONTACTO stays empty
  // even though the values carry contacts, which go to CLIENTES instead.
  return {{"CALLE", "Hidalgo 3B 10\r\nCentro, Tonalá\r\nJunto al mercado\r\n"},
          {"NOMBRE_CALLE", "Hidalgo"},
          {"NUM_EXTERIOR", "10"},
          {"NUM_INTERIOR", "3B"},
          {"COLONIA", "Centro"},
          {"POBLACION", "Tonalá"},
          {"REFERENCIA", "Junto al mercado"},
          {"CIUDAD_ID", "40"},
          {"ESTADO_ID", "39"},
          {"PAIS_ID", "38"},
          {"CODIGO_POSTAL", "45200"},
          {"TELEFONO1", "331"},
          {"TELEFONO2", "332"},
          {"FAX", "333"},
          {"EMAIL", "a@b.mx"},
          {"RFC_CURP", "AES101010AB1"},
          {"CONTACTO", ""},
          {"VIA_EMBARQUE_ID", "37"}};
}

// The columns of a principal address that only its insert sets.
Record NewAddressColumns(int dir_cli_id, int cliente_id) {
  // Only an inserted address is expected to be principal and used for both shipping and billing,
  // with GLN shown as "<null>".
  return With(AddressColumns(), {{"DIR_CLI_ID", std::to_string(dir_cli_id)},
                                 {"CLIENTE_ID", std::to_string(cliente_id)},
                                 {"NOMBRE_CONSIG", "Dirección principal"},
                                 {"ES_DIR_PPAL", "S"},
                                 {"USAR_PARA_ENVIOS", "S"},
                                 {"USAR_PARA_FACTURAR", "S"},
                                 {"GLN", "<null>"}});
}

class CustomerWriterTest : public testing::CompanyTest {
 protected:
  CustomerWriterTest() {
    // Seeded before every test, so that the names NewCustomer() uses can be found.
    for (const char* sql : kCatalogues) Seed(sql);
  }

  // The new id, with the failure's reply text in error_ ("" on success).
  int Write(const CustomerValues& values) {
    // A fresh writer on the fixture's transaction for each call. Nothing here commits, which is
    // why AKeyInUseInOtherLettersIsRefused rolls back and then reads the committed state.
    const Result<int> id = CustomerWriter(tx_, clock_).NuevoCliente(values);
    // Overwritten on every call, so a test sees only its latest write's failure text.
    error_ = id.ok() ? "" : FailureText(id.status());
    kind_ = id.status().kind();
    // 0 on any failure. The refusal tests expect that 0.
    return id.value_or(0);
  }

  Record Customer(int id) {
    return PendingRecord("CLIENTES", "CLIENTE_ID = " + std::to_string(id));
  }
  Record Address(int id) {
    return PendingRecord("DIRS_CLIENTES", "DIR_CLI_ID = " + std::to_string(id));
  }
  Record PrincipalAddressOf(int cliente_id) {
    return PendingRecord("DIRS_CLIENTES",
                         "ES_DIR_PPAL = 'S' AND CLIENTE_ID = " + std::to_string(cliente_id));
  }
  Record Key(int id) {
    return PendingRecord("CLAVES_CLIENTES", "CLAVE_CLIENTE_ID = " + std::to_string(id));
  }
  // Every key of a customer with its role, by key id.
  Strings KeysOf(int cliente_id) {
    // Each entry reads as key, slash, role id, for example "W-100/2". Ordering by key id makes
    // comparisons check the order too.
    Strings keys;
    fb::Statement statement(
        tx_,
        "SELECT CLAVE_CLIENTE || '/' || ROL_CLAVE_CLI_ID AS V FROM CLAVES_CLIENTES WHERE CLIENTE_ID = " +
            std::to_string(cliente_id) + " ORDER BY CLAVE_CLIENTE_ID");
    statement.Open();
    while (statement.Fetch()) keys.push_back(statement.GetText("V"));
    return keys;
  }
  // std::stoi throws if the query's value is not a number, for example when no row matches.
  int Id(const std::string& sql) { return std::stoi(Pending(sql)); }

  // Not "", so the first test's check that error_ is "" proves that Write() cleared it.
  std::string error_ = "previous";
  Status::Kind kind_ = Status::Kind::kOk;
};

TEST_F(CustomerWriterTest, ANewCustomerGetsEveryColumnOfItsRowsFromItsValues) {
  const int id = Write(NewCustomer());
  // Stops here so the rows are not read with id 0.
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(error_, "");
  const std::string cliente_id = std::to_string(id);
  EXPECT_EQ(Differences(Customer(id), With(CustomerColumns(), {{"CLIENTE_ID", cliente_id},
                                                               {"MONEDA_ID", "31"},
                                                               {"TIPO_CLIENTE_ID", "33"},
                                                               {"COBRAR_IMPUESTOS", "S"},
                                                               {"GENERAR_INTERESES", "S"},
                                                               {"EMITIR_EDOCTA", "S"},
                                                               {"RETIENE_IMPUESTOS", "N"},
                                                               {"SUJETO_IEPS", "N"},
                                                               {"NOTAS", "<null>"},
                                                               {"CUENTA_CXC", "<null>"},
                                                               {"CUENTA_ANTICIPOS", "<null>"},
                                                               {"FORMATOS_EMAIL", "<null>"},
                                                               {"NUM_PROV_CLIENTE", "<null>"},
                                                               {"CAMPOS_ADDENDA", "<null>"},
                                                               {"RECEPTOR_CFD", "GENERICO"},
                                                               {"USUARIO_CREADOR", "SYSDBA"},
                                                               {"FECHA_HORA_CREACION", kNow}})),
            "");
  // Assumes a single address. The count checked further down confirms there is exactly one.
  const int dir_cli_id =
      Id("SELECT DIR_CLI_ID AS V FROM DIRS_CLIENTES WHERE CLIENTE_ID = " + cliente_id);
  EXPECT_EQ(Differences(Address(dir_cli_id), NewAddressColumns(dir_cli_id, id)), "");
  const int key_id =
      Id("SELECT CLAVE_CLIENTE_ID AS V FROM CLAVES_CLIENTES WHERE CLIENTE_ID = " + cliente_id);
  // The key sent is stored with role 2.
  EXPECT_EQ(Differences(Key(key_id), {{"CLAVE_CLIENTE_ID", std::to_string(key_id)},
                                      {"CLAVE_CLIENTE", "W-100"},
                                      {"CLIENTE_ID", cliente_id},
                                      {"ROL_CLAVE_CLI_ID", "2"}}),
            "");
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM DIRS_CLIENTES WHERE CLIENTE_ID = " + cliente_id),
            "1");
  EXPECT_EQ(KeysOf(id), Strings{"W-100/2"});
}

// Customer 2, found by its key: the update sets its columns from the values and leaves every
// other column, its second address and its keys as they were.
TEST_F(CustomerWriterTest, AnUpdateRewritesItsColumnsAndKeepsEveryOther) {
  // Snapshots taken before any write, so each loop pass compares against the seeded rows.
  const Record customer = Customer(2);
  const Record principal = Address(2);
  const Record warehouse = Address(3);
  const Strings keys = KeysOf(2);
  // A key of role 2 and a key of role 3 both find customer 2 (KeysOf(2) in the next test shows
  // "ALT-0002" has role 3).
  for (const char* clave : {"C-0002", "ALT-0002"}) {
    SCOPED_TRACE(clave);
    CustomerValues values = NewCustomer();
    values.clave = clave;
    EXPECT_EQ(Write(values), 2) << error_;
    // The currency and type of an existing customer stay.
    EXPECT_EQ(Differences(Customer(2), With(customer, CustomerColumns())), "");
    // The principal address, row 2, is rewritten in place. Row 3 is not touched.
    EXPECT_EQ(Differences(Address(2), With(principal, AddressColumns())), "");
    EXPECT_EQ(Differences(Address(3), warehouse), "");
    EXPECT_EQ(KeysOf(2), keys);
    // Rolling back and restarting lets the second key start again from the seeded data.
    tx_.Rollback();
    tx_.Start();
  }
}

// Customers found by name, in other letters, under a key that is new: the key of role 2 is set,
// or inserted for a customer that had none.
TEST_F(CustomerWriterTest, AnUpdateByNameSetsTheKeyOfRoleTwo) {
  const Record customer = Customer(2);
  CustomerValues values = NewCustomer();
  // Matches customer 2's name in other letter case, and the name is written as sent.
  values.nombre = "FERRETERÍA EL ÁGUILA";
  // No customer holds this key, so the search falls through to the name.
  values.clave = "W-200";
  EXPECT_EQ(Write(values), 2) << error_;
  EXPECT_EQ(Differences(Customer(2), With(customer, With(CustomerColumns(),
                                                         {{"NOMBRE", "FERRETERÍA EL ÁGUILA"}}))),
            "");
  // The role-2 key is replaced in place in key row 2, and the role-3 key stays.
  EXPECT_EQ(KeysOf(2), (Strings{"W-200/2", "ALT-0002/3"}));
  EXPECT_EQ(Differences(Key(2), {{"CLAVE_CLIENTE_ID", "2"},
                                 {"CLAVE_CLIENTE", "W-200"},
                                 {"CLIENTE_ID", "2"},
                                 {"ROL_CLAVE_CLI_ID", "2"}}),
            "");

  // Leaves customer 4 without any key, so the writer must insert one rather than update one.
  Seed("DELETE FROM CLAVES_CLIENTES WHERE CLIENTE_ID = 4");
  values.nombre = "cliente sin tipo";
  values.clave = "W-400";
  EXPECT_EQ(Write(values), 4) << error_;
  const int key_id = Id("SELECT CLAVE_CLIENTE_ID AS V FROM CLAVES_CLIENTES WHERE CLIENTE_ID = 4");
  EXPECT_EQ(Differences(Key(key_id), {{"CLAVE_CLIENTE_ID", std::to_string(key_id)},
                                      {"CLAVE_CLIENTE", "W-400"},
                                      {"CLIENTE_ID", "4"},
                                      {"ROL_CLAVE_CLI_ID", "2"}}),
            "");
}

TEST_F(CustomerWriterTest, AnExistingCustomerWithoutAPrincipalAddressGetsOne) {
  CustomerValues values = NewCustomer();
  // Customer 5's key. The seed data give that customer no principal address, so the writer inserts
  // one.
  values.clave = "C-0005";
  EXPECT_EQ(Write(values), 5) << error_;
  const int dir_cli_id = Id("SELECT DIR_CLI_ID AS V FROM DIRS_CLIENTES WHERE CLIENTE_ID = 5");
  EXPECT_EQ(Differences(PrincipalAddressOf(5), NewAddressColumns(dir_cli_id, 5)), "");
}

TEST_F(CustomerWriterTest, OptionalValuesWriteNulls) {
  CustomerValues values = NewCustomer();
  // An unknown type gives a null, not a refusal, unlike the four required catalogues of
  // RequiredCataloguesMustExist.
  values.tipo_cliente = "Desconocido";
  values.zona = "";
  values.vendedor = "";
  values.cobrador = "";
  values.via_embarque = "flete";  // the route is matched with its letter case
  // A limit that is not a number is written as "0".
  values.limite_credito = "letras";
  values.codigo_postal = "";
  values.pais = "";
  values.estado = "";
  values.ciudad = "";
  const int id = Write(values);
  ASSERT_GT(id, 0) << error_;
  const Record customer = Customer(id);
  for (const char* column : {"TIPO_CLIENTE_ID", "ZONA_CLIENTE_ID", "VENDEDOR_ID", "COBRADOR_ID"}) {
    EXPECT_EQ(customer.at(column), "<null>") << column;
  }
  EXPECT_EQ(customer.at("LIMITE_CREDITO"), "0");
  const Record address = PrincipalAddressOf(id);
  for (const char* column :
       {"VIA_EMBARQUE_ID", "CODIGO_POSTAL", "PAIS_ID", "ESTADO_ID", "CIUDAD_ID"}) {
    EXPECT_EQ(address.at(column), "<null>") << column;
  }
}

TEST_F(CustomerWriterTest, PlacesTheErpLacksAreCreatedByName) {
  CustomerValues values = NewCustomer();
  values.pais = "Países Bajos del Norte";
  values.estado = "Holanda Septentrional";
  values.ciudad = "Ámsterdam";
  const int id = Write(values);
  ASSERT_GT(id, 0) << error_;
  const Record address = PrincipalAddressOf(id);
  // The ids of the newly created places are read back from the address rather than assumed.
  const std::string pais_id = address.at("PAIS_ID");
  const std::string estado_id = address.at("ESTADO_ID");
  const std::string ciudad_id = address.at("CIUDAD_ID");
  // These two stamp columns are passed through Stamped and compared as "<now>", not as kNow.
  const auto stamps = {"FECHA_HORA_CREACION", "FECHA_HORA_ULT_MODIF"};
  const Record audit = {{"USUARIO_CREADOR", "SYSDBA"},
                        {"USUARIO_ULT_MODIF", "SYSDBA"},
                        {"FECHA_HORA_CREACION", "<now>"},
                        {"FECHA_HORA_ULT_MODIF", "<now>"}};
  // NOMBRE_ABREV keeps the first 9 characters: "Países" plus a space plus "Ba" makes 9. Likewise
  // "Holanda S" is 7 + 1 + 1. A city gets no abbreviation.
  EXPECT_EQ(Differences(Stamped(PendingRecord("PAISES", "PAIS_ID = " + pais_id), stamps),
                        With(audit, {{"PAIS_ID", pais_id},
                                     {"NOMBRE", "Países Bajos del Norte"},
                                     {"NOMBRE_ABREV", "Países Ba"},
                                     {"ES_PREDET", "N"}})),
            "");
  EXPECT_EQ(Differences(Stamped(PendingRecord("ESTADOS", "ESTADO_ID = " + estado_id), stamps),
                        With(audit, {{"ESTADO_ID", estado_id},
                                     {"NOMBRE", "Holanda Septentrional"},
                                     {"NOMBRE_ABREV", "Holanda S"},
                                     {"ES_PREDET", "N"},
                                     {"PAIS_ID", pais_id}})),
            "");
  EXPECT_EQ(Differences(Stamped(PendingRecord("CIUDADES", "CIUDAD_ID = " + ciudad_id), stamps),
                        With(audit, {{"CIUDAD_ID", ciudad_id},
                                     {"NOMBRE", "Ámsterdam"},
                                     {"ES_PREDET", "N"},
                                     {"ESTADO_ID", estado_id}})),
            "");

  // A name of 6 letters is its own abbreviation; no state means none for the city either.
  values = NewCustomer();
  values.clave = "W-101";
  values.nombre = "Otro cliente";
  values.pais = "Bélgica";
  values.estado = "";
  values.ciudad = "Brujas";
  ASSERT_GT(Write(values), 0) << error_;
  // "Bélgica" has 7 characters, under the cut of 9, so it is kept whole.
  EXPECT_EQ(Pending("SELECT NOMBRE_ABREV AS V FROM PAISES WHERE NOMBRE = 'Bélgica'"), "Bélgica");
  // With no state, the new city gets ESTADO_ID 0, not a null.
  EXPECT_EQ(Pending("SELECT ESTADO_ID AS V FROM CIUDADES WHERE NOMBRE = 'Brujas'"), "0");
  // A known name in other letters creates nothing.
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM PAISES WHERE UPPER(NOMBRE) = UPPER('españa')"), "1");
}

TEST_F(CustomerWriterTest, RequiredCataloguesMustExist) {
  struct Case {
    std::string CustomerValues::*member;
    const char* value;
    const char* reason;
  };
  // An empty currency or payment condition is refused too, rather than written as null.
  const Case cases[] = {
      {&CustomerValues::moneda, "Libras", "La moneda no fue encontrada en Microsip."},
      {&CustomerValues::moneda, "", "La moneda no fue encontrada en Microsip."},
      {&CustomerValues::condicion_pago, "90 días",
       "La condición de pago no fue encontrada en Microsip."},
      {&CustomerValues::condicion_pago, "", "La condición de pago no fue encontrada en Microsip."},
      {&CustomerValues::vendedor, "Nadie", "El vendedor no fue encontrado en Microsip."},
      {&CustomerValues::cobrador, "Nadie", "El cobrador no fue encontrada en Microsip."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CustomerValues values = NewCustomer();
    values.*c.member = c.value;
    EXPECT_EQ(Write(values), 0);
    // The reply is the customer prefix, "\r", then the catalogue's reason.
    EXPECT_EQ(error_, std::string("Error al generar el cliente: \r") + c.reason);
    EXPECT_EQ(kind_, Status::Kind::kRefused);
  }
}

TEST_F(CustomerWriterTest, AKeyInUseInOtherLettersIsRefused) {
  CustomerValues values = NewCustomer();
  // The lower-case form of an existing key, so keys are compared regardless of letter case.
  values.clave = "c-0003";
  EXPECT_EQ(Write(values), 0);
  EXPECT_EQ(
      error_,
      "Error al generar el cliente: \rError al agregar la clave del cliente: \rLa clave asignada ya se encuentra en "
      "uso");
  EXPECT_EQ(kind_, Status::Kind::kAlreadyExists);
  // After the rollback, nothing of the refused customer remains committed.
  tx_.Rollback();
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE = 'Abarrotes La Estrella'"),
            "0");
}

TEST_F(CustomerWriterTest, ADatabaseRefusalIsReported) {
  CustomerValues values = NewCustomer();
  values.num_ext = "12345678901";  // longer than the column
  EXPECT_EQ(Write(values), 0);
  EXPECT_EQ(error_.rfind("Error al generar el cliente: \r", 0), 0u) << error_;
  // The database's own text is carried in the reply, after the prefix.
  EXPECT_NE(error_.find("truncation"), std::string::npos) << error_;
  EXPECT_EQ(kind_, Status::Kind::kFailed);

  // Refuses every country insert, so a country not in the catalogue fails when it is created.
  company_.ExecuteSql(
      "CREATE TRIGGER PAIS_RECHAZADO FOR PAISES BEFORE INSERT AS BEGIN "
      "EXCEPTION ERP_ERROR 'país rechazado'; END");
  values = NewCustomer();
  values.pais = "Portugal";
  EXPECT_EQ(Write(values), 0);
  // The country's text is followed directly by the database's exception text.
  EXPECT_EQ(error_.rfind("Error al generar el cliente: \rError al crear el paísexception", 0), 0u)
      << error_;
  EXPECT_NE(error_.find("país rechazado"), std::string::npos) << error_;
  EXPECT_EQ(kind_, Status::Kind::kFailed);
}

TEST_F(CustomerWriterTest, ACustomerHeldByAnotherTransactionMeansBusy) {
  // The holder updates customer 2 and keeps the row locked, because it never commits.
  fb::Transaction holder(erp_);
  holder.Start();
  fb::Statement(holder, "UPDATE CLIENTES SET CONTACTO2 = 'otro' WHERE CLIENTE_ID = 2").Execute();

  fb::TransactionOptions fail_at_once;
  // Without waiting, the writer's update of the locked row fails at once instead of blocking.
  fail_at_once.wait = false;
  fb::Transaction no_wait(erp_, fail_at_once);
  no_wait.Start();
  CustomerValues values = NewCustomer();
  // This key finds customer 2, so the writer must update the locked row.
  values.clave = "C-0002";
  const Result<int> id = CustomerWriter(no_wait, clock_).NuevoCliente(values);
  ASSERT_FALSE(id.ok());
  EXPECT_TRUE(id.status().IsBusy()) << id.status().message();
  EXPECT_EQ(FailureText(id.status()), "Red saturada, por favor inténtelo más tarde.");
}

// The writer's connection ends while it waits to set a key that another transaction holds: the
// failure is a lost connection, with the key's text before the database's message.
TEST_F(CustomerWriterTest, AConnectionLostWhileTheKeyIsWrittenStaysLost) {
  fb::Transaction holder(erp_);
  holder.Start();
  fb::Statement(holder,
                "UPDATE CLAVES_CLIENTES SET CLAVE_CLIENTE = 'C-0002' WHERE CLAVE_CLIENTE_ID = 2")
      .Execute();

  // A connection of its own, so it can be ended without touching the fixture's.
  fb::Attachment writer_database(company_.CompanyAsSysdba());
  fb::Transaction writer_transaction(writer_database);
  writer_transaction.Start();
  // The attachment id, used to find this connection in the monitoring tables and to end it.
  const std::string writer_id = [&] {
    fb::Statement own(writer_transaction, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
    own.Open();
    own.Fetch();
    return own.GetText("ID");
  }();
  CustomerValues values = NewCustomer();
  values.nombre = "Ferretería El Águila";  // found by name: its key of role 2 is set
  values.clave = "W-300";
  // Replaced by the thread's result. The check below relies on the thread having run.
  Result<int> written = Status::Failed("not run");
  // Runs on its own thread because its key update blocks on the holder's lock.
  std::thread writer(
      [&] { written = CustomerWriter(writer_transaction, clock_).NuevoCliente(values); });

  // Ends the writer's connection once its key update waits for the holder.
  bool ended = false;
  // At most 100 polls of 50 ms, about 5 seconds, before giving up.
  for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A new transaction for each poll, so the monitoring tables are read afresh.
    fb::Transaction watch(erp_);
    watch.Start();
    bool waiting = false;
    {
      fb::Statement statements(
          watch,
          "SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID = " +
              writer_id + " AND MON$SQL_TEXT STARTING WITH 'UPDATE CLAVES_CLIENTES'");
      statements.Open();
      waiting = statements.Fetch() && statements.GetInt("N") > 0;
    }
    if (waiting) {
      // Deleting the attachment's row ends that connection, which makes the blocked update fail.
      fb::Statement(watch, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + writer_id)
          .Execute();
      ended = true;
    }
    watch.Commit();
  }
  // Joined before the holder rolls back. Once the connection has ended, the writer's call returns
  // without the lock being released.
  writer.join();
  holder.Rollback();
  // Checked only after the thread is joined and the lock released, so a failed poll leaves nothing
  // running.
  ASSERT_TRUE(ended) << "the writer never waited for the key";
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.status().kind(), Status::Kind::kConnectionLost) << written.status().message();
  // The customer's prefix comes before the key's prefix, followed by the database's message.
  EXPECT_EQ(written.status().message().rfind(
                "Error al generar el cliente: \rError al agregar la clave del cliente: \r", 0),
            0u)
      << written.status().message();
}

}  // namespace
}  // namespace tarv::rest
