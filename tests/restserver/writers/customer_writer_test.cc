// The customer write on the test company: the rows of a new customer, the
// identity rule (key of any role, then name), countries, states and cities
// created by name, and the failures of the write.
#include "restserver/writers/customer_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "restserver/writers/write_failure.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

using Strings = std::vector<std::string>;

CustomerValues NewCustomer() {
  CustomerValues v;
  v.nombre = "Abarrotes La Estrella";
  v.contacto1 = "Luis";
  v.rfc = "AES101010AB1";
  v.clave = "W-100";
  v.estatus = "A";
  v.tipo_cliente = "distribuidores";
  v.zona = "Norte";
  v.calle = "Hidalgo";
  v.num_ext = "10";
  v.colonia = "Centro";
  v.ciudad = "Guadalajara";
  v.estado = "JALISCO";
  v.pais = "México";
  v.telefono1 = "331";
  v.email = "a@b.mx";
  v.moneda = "pesos";
  v.condicion_pago = "Contado";
  v.vendedor = "Ana López";
  v.cobrador = "Carlos Ruiz";
  v.limite_credito = "1500.5";
  v.codigo_postal = "44100";
  v.via_embarque = "Paquetería";
  return v;
}

class CustomerWriterTest : public testing::CompanyTest {
 protected:
  // The new id, with the failure's reply text in error_ ("" on success).
  int Write(const CustomerValues& values) {
    const Result<int> id = CustomerWriter(tx_, clock_).NuevoCliente(values);
    error_ = id.ok() ? "" : FailureText(id.status());
    return id.value_or(0);
  }

  std::string error_ = "previous";
};

TEST_F(CustomerWriterTest, ANewCustomerGetsItsRowAddressAndKey) {
  const int id = Write(NewCustomer());
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(error_, "");
  const std::string where = " WHERE CLIENTE_ID = " + std::to_string(id);
  EXPECT_EQ(
      PendingRow(
          "SELECT NOMBRE, CONTACTO1, CONTACTO2, ESTATUS, COBRAR_IMPUESTOS, GENERAR_INTERESES, "
          "EMITIR_EDOCTA, RETIENE_IMPUESTOS, SUJETO_IEPS, LIMITE_CREDITO, MONEDA_ID, COND_PAGO_ID, "
          "TIPO_CLIENTE_ID, ZONA_CLIENTE_ID, COBRADOR_ID, VENDEDOR_ID, NOTAS, CUENTA_CXC, RECEPTOR_CFD, "
          "USUARIO_CREADOR, FECHA_HORA_CREACION, USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF FROM CLIENTES" +
          where),
      (Strings{"Abarrotes La Estrella",
               "Luis",
               "",
               "A",
               "S",
               "S",
               "S",
               "N",
               "N",
               "1500.5",
               "1",
               "1",
               "2",
               "2",
               "1",
               "1",
               "<null>",
               "<null>",
               "GENERICO",
               "SYSDBA",
               "05/03/2024 14:07:09",
               "SYSDBA",
               "05/03/2024 14:07:09"}));
  EXPECT_EQ(
      PendingRow(
          "SELECT NOMBRE_CONSIG, CALLE, NOMBRE_CALLE, NUM_EXTERIOR, NUM_INTERIOR, COLONIA, POBLACION, "
          "REFERENCIA, CIUDAD_ID, ESTADO_ID, PAIS_ID, CODIGO_POSTAL, TELEFONO1, TELEFONO2, FAX, EMAIL, "
          "RFC_CURP, CONTACTO, VIA_EMBARQUE_ID, ES_DIR_PPAL, USAR_PARA_ENVIOS, USAR_PARA_FACTURAR, GLN "
          "FROM DIRS_CLIENTES" +
          where),
      (Strings{"Dirección principal",
               "Hidalgo  10\r\nCentro, \r\n\r\n",
               "Hidalgo",
               "10",
               "",
               "Centro",
               "",
               "",
               "1",
               "1",
               "1",
               "44100",
               "331",
               "",
               "",
               "a@b.mx",
               "AES101010AB1",
               "",
               "1",
               "S",
               "S",
               "S",
               "<null>"}));
  EXPECT_EQ(PendingRow("SELECT CLAVE_CLIENTE, ROL_CLAVE_CLI_ID FROM CLAVES_CLIENTES" + where),
            (Strings{"W-100", "2"}));
}

TEST_F(CustomerWriterTest, OptionalCatalogues) {
  CustomerValues values = NewCustomer();
  values.tipo_cliente = "Desconocido";
  values.zona = "";
  values.vendedor = "";
  values.cobrador = "";
  values.via_embarque = "paquetería";  // the route is matched with its letter case
  values.limite_credito = "letras";
  values.codigo_postal = "";
  const int id = Write(values);
  ASSERT_GT(id, 0) << error_;
  const std::string where = " WHERE CLIENTE_ID = " + std::to_string(id);
  EXPECT_EQ(
      PendingRow(
          "SELECT TIPO_CLIENTE_ID, ZONA_CLIENTE_ID, VENDEDOR_ID, COBRADOR_ID, LIMITE_CREDITO FROM CLIENTES" +
          where),
      (Strings{"<null>", "<null>", "<null>", "<null>", "0"}));
  EXPECT_EQ(PendingRow("SELECT VIA_EMBARQUE_ID, CODIGO_POSTAL FROM DIRS_CLIENTES" + where),
            (Strings{"<null>", "<null>"}));
}

TEST_F(CustomerWriterTest, IdentityRule) {
  struct Case {
    const char* what;
    std::string nombre;
    std::string clave;
    int expected_id;
    Strings keys_after;  // the customer's keys with their roles, by key id
  };
  const Case cases[] = {
      {"alternate key of customer 2 updates it and leaves its keys",
       "Nuevo nombre",
       "ALT-0002",
       2,
       {"C-0002/2", "ALT-0002/3"}},
      {"principal key of customer 3", "Otro nombre", "C-0003", 3, {"C-0003/2"}},
      {"name in other letters with a new key sets its role-2 key",
       "FERRETERÍA EL ÁGUILA",
       "W-200",
       2,
       {"W-200/2", "ALT-0002/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tx_.Rollback();
    tx_.Start();
    CustomerValues values = NewCustomer();
    values.nombre = c.nombre;
    values.clave = c.clave;
    values.vendedor = "";
    EXPECT_EQ(Write(values), c.expected_id) << error_;
    const std::string where = " WHERE CLIENTE_ID = " + std::to_string(c.expected_id);
    EXPECT_EQ(
        PendingRow(
            "SELECT NOMBRE, VENDEDOR_ID, ZONA_CLIENTE_ID, LIMITE_CREDITO, USUARIO_ULT_MODIF FROM CLIENTES" +
            where),
        (Strings{c.nombre, "<null>", "2", "1500.5", "SYSDBA"}));
    Strings keys;
    fb::Statement statement(
        tx_, "SELECT CLAVE_CLIENTE || '/' || ROL_CLAVE_CLI_ID AS V FROM CLAVES_CLIENTES" + where +
                 " ORDER BY CLAVE_CLIENTE_ID");
    statement.Open();
    while (statement.Fetch()) keys.push_back(statement.GetText("V"));
    EXPECT_EQ(keys, c.keys_after);
    EXPECT_EQ(Pending("SELECT CALLE AS V FROM DIRS_CLIENTES WHERE ES_DIR_PPAL = 'S' AND" +
                      where.substr(6)),
              "Hidalgo  10\r\nCentro, \r\n\r\n");
  }
}

TEST_F(CustomerWriterTest, AKeyInUseInOtherLettersIsRefused) {
  CustomerValues values = NewCustomer();
  values.clave = "c-0003";
  EXPECT_EQ(Write(values), 0);
  EXPECT_EQ(
      error_,
      "Error al generar el cliente: \rError al agregar la clave del cliente: \rLa clave asignada ya se encuentra en "
      "uso");
  tx_.Rollback();
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE = 'Abarrotes La Estrella'"),
            "0");
}

TEST_F(CustomerWriterTest, AnExistingCustomerWithoutAPrincipalAddressGetsOne) {
  CustomerValues values = NewCustomer();
  values.clave = "C-0005";
  EXPECT_EQ(Write(values), 5) << error_;
  EXPECT_EQ(
      Pending("SELECT COUNT(*) AS V FROM DIRS_CLIENTES WHERE CLIENTE_ID = 5 AND ES_DIR_PPAL = 'S'"),
      "1");
}

TEST_F(CustomerWriterTest, PlacesAreCreatedByNameWithAbbreviations) {
  CustomerValues values = NewCustomer();
  values.pais = "Bélgica";
  values.estado = "";
  values.ciudad = "Ciudad Nueva";
  const int first = Write(values);
  ASSERT_GT(first, 0) << error_;
  EXPECT_EQ(
      PendingRow(
          "SELECT NOMBRE_ABREV, ES_PREDET, USUARIO_CREADOR FROM PAISES WHERE NOMBRE = 'Bélgica'"),
      (Strings{"Bélgica", "N", "SYSDBA"}));
  EXPECT_EQ(Pending("SELECT ESTADO_ID AS V FROM CIUDADES WHERE NOMBRE = 'Ciudad Nueva'"), "0");
  EXPECT_EQ(PendingRow("SELECT ESTADO_ID, CIUDAD_ID FROM DIRS_CLIENTES WHERE CLIENTE_ID = " +
                       std::to_string(first))[0],
            "<null>");

  values = NewCustomer();
  values.clave = "W-101";
  values.nombre = "Otro cliente";
  values.pais = "Países Bajos del Norte";
  values.estado = "Holanda Septentrional";
  ASSERT_GT(Write(values), 0) << error_;
  EXPECT_EQ(Pending("SELECT NOMBRE_ABREV AS V FROM PAISES WHERE NOMBRE = 'Países Bajos del Norte'"),
            "Países Ba");
  EXPECT_EQ(
      PendingRow(
          "SELECT E.NOMBRE_ABREV, IIF(E.PAIS_ID = P.PAIS_ID, 'same', 'other') FROM ESTADOS E, PAISES P "
          "WHERE E.NOMBRE = 'Holanda Septentrional' AND P.NOMBRE = 'Países Bajos del Norte'"),
      (Strings{"Holanda S", "same"}));
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM PAISES WHERE UPPER(NOMBRE) = UPPER('méxico')"), "1");
}

TEST_F(CustomerWriterTest, RequiredCataloguesMustExist) {
  struct Case {
    std::string CustomerValues::*member;
    const char* value;
    const char* reason;
  };
  const Case cases[] = {
      {&CustomerValues::moneda, "Euros", "La moneda no fue encontrada en Microsip."},
      {&CustomerValues::condicion_pago, "90 días",
       "La condición de pago no fue encontrada en Microsip."},
      {&CustomerValues::vendedor, "Nadie", "El vendedor no fue encontrado en Microsip."},
      {&CustomerValues::cobrador, "Nadie", "El cobrador no fue encontrada en Microsip."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CustomerValues values = NewCustomer();
    values.*c.member = c.value;
    EXPECT_EQ(Write(values), 0);
    EXPECT_EQ(error_, std::string("Error al generar el cliente: \r") + c.reason);
  }
}

TEST_F(CustomerWriterTest, ADatabaseRefusalIsReported) {
  CustomerValues values = NewCustomer();
  values.num_ext = "12345678901";  // longer than the column
  EXPECT_EQ(Write(values), 0);
  EXPECT_EQ(error_.rfind("Error al generar el cliente: \r", 0), 0u) << error_;
  EXPECT_NE(error_.find("truncation"), std::string::npos) << error_;
}

TEST_F(CustomerWriterTest, ACustomerHeldByAnotherTransactionMeansBusy) {
  fb::Transaction holder(erp_);
  holder.Start();
  fb::Statement(holder, "UPDATE CLIENTES SET CONTACTO2 = 'otro' WHERE CLIENTE_ID = 2").Execute();

  fb::TransactionOptions fail_at_once;
  fail_at_once.wait = false;
  fb::Transaction no_wait(erp_, fail_at_once);
  no_wait.Start();
  CustomerValues values = NewCustomer();
  values.clave = "C-0002";
  const Result<int> id = CustomerWriter(no_wait, clock_).NuevoCliente(values);
  ASSERT_FALSE(id.ok());
  EXPECT_TRUE(id.status().IsBusy()) << id.status().message();
  EXPECT_EQ(FailureText(id.status()), "Red saturada, por favor inténtelo más tarde.");
}

}  // namespace
}  // namespace tarv::rest
