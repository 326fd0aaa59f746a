// REST_NUEVO_CLIENTE's body on the test company: exact replies, one
// transaction per customer, free fields of every kind, refused columns, the
// failures that end the whole call, and customers left for the server's stop.
#include "restserver/writers/nuevo_cliente_method.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/status/failure.h"
#include "platform/xml/xml_error.h"
#include "restserver/call/server_stop.h"
#include "tests/restserver/served_by_stopping_server.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

using Strings = std::vector<std::string>;

// Keeps the messages of the error rows a call writes, in order.
class RecordingLog : public ErrorLog {
 public:
  // Write checks `fail` before storing, so a refused row never reaches `rows` and the exception
  // leaves the method at once. The tests only check its type, std::runtime_error.
  void Write(const std::string& message) override {
    if (fail) throw std::runtime_error("- Error al crear log. sin tabla");
    rows.push_back(message);
    // The hook runs after the push, so `rows` already holds the row that set it off.
    // CustomersLeftForTheServersStop uses this to end the stop's grace at the first error row of a
    // call.
    if (on_write) on_write();
  }
  Strings rows;
  bool fail = false;
  std::function<void()> on_write;  // after each row
};

// One Cliente element with the given key, RFC and extra elements.
std::string Customer(const std::string& clave, const std::string& rfc = "AES101010AB1",
                     const std::string& extra = "") {
  // The name and the key are padded with spaces. The tests expect the stored name "Cliente W-1"
  // and the reply key "W-1", which shows the writer trims both. Passing "  " or "" as `rfc` gives
  // a blank RFC, which the writer refuses. `extra` goes just before the closing tag, so a test can
  // add Campos, a second Nombre or a nested element.
  return "<Cliente><Nombre>  Cliente " + clave + "  </Nombre><RFC>" + rfc + "</RFC><Clave> " +
         clave +
         " </Clave><Estatus>A</Estatus><Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago>" +
         extra + "</Cliente>";
}

std::string Field(const std::string& tipo, const std::string& nombre, const std::string& valor,
                  const std::string& seleccionado = "") {
  // `seleccionado` is left empty except for the Lista kind, where FreeFieldsOfEveryKind passes the
  // chosen entry's text.
  return "<Campo><Tipo>" + tipo + "</Tipo><Nombre>" + nombre + "</Nombre><Valor>" + valor +
         "</Valor><Seleccionado>" + seleccionado + "</Seleccionado></Campo>";
}

class NuevoClienteMethodTest : public testing::CompanyTest {
 protected:
  std::string Call(const std::string& xml) {
    // Every call works on the fixture's open transaction, fixed clock and recording log. The
    // returned reply is the exact text compared below, with '\r' between its elements.
    return updateREST_NUEVO_CLIENTE(tx_, clock_, xml, log_);
  }

  // `clave` is pasted into the SQL as it stands. The keys used here hold no quote. A result of "1"
  // or "0" tells whether that customer's key row was written.
  std::string CommittedCustomers(const std::string& clave) {
    return Committed("SELECT COUNT(*) AS V FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = '" + clave +
                     "'");
  }

  RecordingLog log_;
};

TEST_F(NuevoClienteMethodTest, OneValidAndOneWithoutRfc) {
  // The second customer's RFC is only spaces. After trimming it counts as missing, so that
  // customer alone fails.
  const std::string reply =
      Call("<Clientes>" + Customer("W-1") + Customer("W-2", "  ") + "</Clientes>");
  // The reply keeps the input order. Each customer gets a Clave line: its key when written, or
  // "Error " plus the message when not.
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r<Clave>Error El RFC es incorrecto.</Clave>\r</Cliente>\r"
      "</Clientes>");
  // Only the failing customer writes an error row, and the row holds the message without the
  // "Error " prefix used in the reply.
  EXPECT_EQ(log_.rows, Strings{"El RFC es incorrecto."});
  EXPECT_EQ(CommittedCustomers("W-1"), "1");
  EXPECT_EQ(
      Committed(
          "SELECT NOMBRE AS V FROM CLIENTES C JOIN CLAVES_CLIENTES K ON K.CLIENTE_ID = C.CLIENTE_ID "
          "WHERE K.CLAVE_CLIENTE = 'W-1'"),
      "Cliente W-1");
  // W-2 left no key row, so the valid W-1 before it was written on its own.
  EXPECT_EQ(CommittedCustomers("W-2"), "0");
}

TEST_F(NuevoClienteMethodTest, CustomersLeftForTheServersStop) {
  {
    // The stop's grace has ended before the first customer: the call is left whole.
    testing::ServedByStoppingServer stop;
    // The grace ends before the call starts, so the first customer is not started and the whole
    // call throws instead of replying.
    stop.EndGrace();
    try {
      Call("<Clientes>" + Customer("W-1") + "</Clientes>");
      FAIL() << "the call was not left for the stop";
    } catch (const Failure& failure) {
      EXPECT_TRUE(failure.status().IsStopping()) << failure.what();
    }
    EXPECT_EQ(CommittedCustomers("W-1"), "0");
    // Nothing was written and no error row was logged, so the call was left whole.
    EXPECT_EQ(log_.rows, Strings{});
  }
  // The grace ends while the call is at work (at its first error row): the customer written is
  // answered, the one after the end is left.
  testing::ServedByStoppingServer stop;
  // The grace ends while W-2's error row is being written. W-3, the next customer, is answered
  // with kStoppedCallText instead of being written, and that answer is logged as a second row.
  log_.on_write = [&] { stop.EndGrace(); };
  const std::string reply = Call("<Clientes>" + Customer("W-1") + Customer("W-2", "  ") +
                                 Customer("W-3") + "</Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r<Clave>Error El RFC es incorrecto.</Clave>\r"
      "<Clave>Error " +
          std::string(kStoppedCallText) + "</Clave>\r</Cliente>\r</Clientes>");
  EXPECT_EQ(log_.rows, (Strings{"El RFC es incorrecto.", kStoppedCallText}));
  EXPECT_EQ(CommittedCustomers("W-1"), "1");
  EXPECT_EQ(CommittedCustomers("W-3"), "0");
}

TEST_F(NuevoClienteMethodTest, NamesOf200CharactersPassAnd201Fail) {
  // 100 repetitions of "ñx" give 200 characters but 300 UTF-8 bytes, so the limit is counted in
  // characters. W-2's name adds outer spaces that are trimmed back to 200; W-3 adds one "ñ" to
  // reach 201.
  std::string n200;
  for (int i = 0; i < 100; ++i) n200 += "ñx";
  const std::string reply =
      Call("<Clientes>" +
           Customer("W-1", "AES101010AB1", "<Nombre>x</Nombre>") +  // the first Nombre counts
           "<Cliente><Nombre> " + n200 +
           " </Nombre><RFC>R</RFC><Clave>W-2</Clave><Estatus>A</Estatus>"
           "<Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago></Cliente>"
           "<Cliente><Nombre>" +
           n200 +
           "ñ</Nombre><RFC>R</RFC><Clave>W-3</Clave><Estatus>A</Estatus>"
           "</Cliente></Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r<Clave>W-2</Clave>\r<Clave>Error El nombre excede el tamaño "
      "máximo (200 caracteres).</Clave>\r</Cliente>\r</Clientes>");
  // CHAR_LENGTH of 200 shows the 200-character name was stored whole, with no cut.
  EXPECT_EQ(
      Committed(
          "SELECT CHAR_LENGTH(C.NOMBRE) AS V FROM CLIENTES C JOIN CLAVES_CLIENTES K ON K.CLIENTE_ID = "
          "C.CLIENTE_ID WHERE K.CLAVE_CLIENTE = 'W-2'"),
      "200");
}

TEST_F(NuevoClienteMethodTest, AnEmptyListAndAnEmptyDocument) {
  // A list with no customer still gets the empty Cliente wrapper. A comment or a foreign element
  // inside Clientes is skipped and writes no error row.
  EXPECT_EQ(Call("<Clientes/>"), "<Clientes>\r<Cliente>\r</Cliente>\r</Clientes>");
  EXPECT_EQ(Call("<Clientes><!-- nada --><Otro/></Clientes>"),
            "<Clientes>\r<Cliente>\r</Cliente>\r</Clientes>");
  EXPECT_TRUE(log_.rows.empty());
  // Whitespace alone is answered with "XML Incorrecto." as the reply and logged. A foreign root or
  // a broken document throws instead (see the next tests).
  EXPECT_EQ(Call(" \r\n"), "XML Incorrecto.");
  EXPECT_EQ(log_.rows, Strings{"XML Incorrecto."});
}

TEST_F(NuevoClienteMethodTest, ADocumentThatIsNoCustomerListThrows) {
  try {
    // A root other than Clientes throws XmlError with this fixed text rather than returning a
    // reply.
    Call("<Pedidos/>");
    FAIL() << "a foreign root was accepted";
  } catch (const xml::XmlError& e) {
    EXPECT_STREQ(e.what(), "Interface not supported");
  }
  EXPECT_THROW(Call("<Clientes><Cliente>"), xml::XmlError);
}

TEST_F(NuevoClienteMethodTest, ADocumentThatIsNotWellFormedIsAParseErrorAndWritesNothing) {
  const std::string list = "<Clientes>" + Customer("W-1") + "</Clientes>";
  std::string with_entity = list;
  // The offset 5 is the length of "<RFC>", so an undefined entity reference lands at the start of
  // the RFC value.
  with_entity.insert(with_entity.find("<RFC>") + 5, "&nope;");
  // The cases are two roots, text after the root, and an undefined entity. Each must fail as a
  // parse error with the same prefix.
  for (const std::string& text : {list + list, list + " fin", with_entity}) {
    try {
      Call(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const xml::XmlError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("XML parse error: ", 0), 0u) << e.what();
    }
  }
  // The valid W-1 is not written in any of the three cases. The whole document is parsed before
  // any customer is written.
  EXPECT_EQ(CommittedCustomers("W-1"), "0");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE = 'Cliente W-1'"), "0");
  EXPECT_TRUE(log_.rows.empty());
}

TEST_F(NuevoClienteMethodTest, AFailureInsideOneCustomerFailsOnlyThatCustomer) {
  // W-2 carries a non-numeric Numerico field and W-3 a Calle with a child element. Each failure
  // ends only its own customer, and W-4 after them is still written.
  const std::string reply = Call(
      "<Clientes>" + Customer("W-1") +
      Customer("W-2", "AES101010AB1",
               "<Campos>" + Field("Numerico", "Empleados", "doce") + "</Campos>") +
      Customer("W-3", "AES101010AB1", "<Calle><b>1</b></Calle>") + Customer("W-4") + "</Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r<Clave>Error 'doce' is not a valid floating point value</Clave>\r"
      "<Clave>Error Element \"Calle\" does not contain a single text node</Clave>\r<Clave>W-4</Clave>\r</Cliente>\r"
      "</Clientes>");
  EXPECT_EQ(CommittedCustomers("W-1"), "1");
  EXPECT_EQ(CommittedCustomers("W-2"), "0");
  // No CLIENTES row is left for W-2 either. The customer's partial writes go away together with
  // its key.
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE = 'Cliente W-2'"), "0");
  EXPECT_EQ(CommittedCustomers("W-3"), "0");
  EXPECT_EQ(CommittedCustomers("W-4"), "1");
  EXPECT_EQ(log_.rows, (Strings{"'doce' is not a valid floating point value",
                                "Element \"Calle\" does not contain a single text node"}));
}

TEST_F(NuevoClienteMethodTest, ValuesInTheReplyAreEscaped) {
  // Keys and values carry entity references and a CDATA section. The reply must escape &, < and >
  // again, while the stored key is the decoded text.
  const std::string reply = Call(
      "<Clientes>" + Customer("A&amp;B&lt;1&gt;") +
      Customer("X&lt;2", "AES101010AB1",
               "<Campos>" + Field("Numerico", "Empleados", "1&amp;<![CDATA[<2>]]>") + "</Campos>") +
      "</Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>A&amp;B&lt;1&gt;</Clave>\r<Clave>Error '1&amp;&lt;2&gt;' is not a valid floating "
      "point value</Clave>\r</Cliente>\r</Clientes>");
  // The key row holds the decoded text "A&B<1>", not the escaped form from the document.
  EXPECT_EQ(CommittedCustomers("A&B<1>"), "1");
}

TEST_F(NuevoClienteMethodTest, FreeFieldsOfEveryKind) {
  // The Tipo and Seleccionado values are padded with spaces and still match. A field name with no
  // attribute ("No existe") is skipped without an error, so the reply lists only the key.
  const std::string campos =
      "<Campos>" + Field(" Texto ", "giro", " Papelería ") +
      Field("Numerico", "Empleados", "12.5") + Field("Fecha", "Aniversario", "05/03/2024") +
      Field("Logico", "Factura electrónica", "S") + Field("Lista", "Segmento", "", " Minorista ") +
      Field("Texto", "No existe", "x") + "</Campos>";
  ASSERT_EQ(Call("<Clientes>" + Customer("W-1", "AES101010AB1", campos) + "</Clientes>"),
            "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r</Cliente>\r</Clientes>");
  const std::string row =
      "FROM LIBRES_CLIENTES L JOIN CLAVES_CLIENTES K ON K.CLIENTE_ID = L.CLIENTE_ID WHERE K.CLAVE_CLIENTE = 'W-1'";
  // A Numerico value is stored with six decimals. A dd/mm/yyyy Fecha is stored as a timestamp
  // (05/03/2024 → 2024-03-05). A Lista stores a number for the selected entry, not its text.
  EXPECT_EQ(
      Committed(
          "SELECT GIRO || '|' || NUM_EMPLEADOS || '|' || FECHA_ANIVERSARIO || '|' || FACTURA_ELECTRONICA "
          "|| '|' || SEGMENTO AS V " +
          row),
      "Papelería|12.500000|2024-03-05 00:00:00.0000|S|102");

  // An existing customer keeps its row; a list entry that does not exist and
  // an unknown kind write nothing and NULL.
  ASSERT_EQ(Call("<Clientes>" +
                 Customer("C-0002", "AES101010AB1",
                          "<Campos>" + Field("Lista", "Segmento", "", "Ninguno") +
                              Field("Raro", "Giro", "x") + "</Campos>") +
                 "</Clientes>"),
            "<Clientes>\r<Cliente>\r<Clave>C-0002</Clave>\r</Cliente>\r</Clientes>");
  // C-0002 is an existing customer: its free-field row is updated in place. The test reads it by
  // CLIENTE_ID 2.
  EXPECT_EQ(
      Committed(
          "SELECT COALESCE(GIRO, '<null>') || '|' || SEGMENTO AS V FROM LIBRES_CLIENTES WHERE CLIENTE_ID = 2"),
      "<null>|101");
}

TEST_F(NuevoClienteMethodTest, AColumnNotInTheValuesTableBuildsNoStatement) {
  // The seeded attributes name columns that LIBRES_CLIENTES does not have, one of them holding a
  // comma-separated assignment. The writer must check the name against the table before it builds
  // any statement.
  Seed(
      "INSERT INTO ATRIBUTOS (ATRIBUTO_ID, CLAVE_OBJETO, NOMBRE, NOMBRE_COLUMNA, TIPO) "
      "VALUES (90, 'CLIENTES', 'Hostil', 'GIRO = NULL, NOTAS', 'C')");
  Seed(
      "INSERT INTO ATRIBUTOS (ATRIBUTO_ID, CLAVE_OBJETO, NOMBRE, NOMBRE_COLUMNA, TIPO) "
      "VALUES (91, 'CLIENTES', 'Ajena', 'NOTAS', 'C')");
  const std::string reply = Call(
      "<Clientes>" +
      Customer("W-1", "AES101010AB1", "<Campos>" + Field("Texto", "Hostil", "x") + "</Campos>") +
      Customer("W-2", "AES101010AB1", "<Campos>" + Field("Texto", "Ajena", "x") + "</Campos>") +
      "</Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>Error Campos particulares: la columna \"GIRO = NULL, NOTAS\" no existe en "
      "LIBRES_CLIENTES.</Clave>\r<Clave>Error Campos particulares: la columna \"NOTAS\" no existe en "
      "LIBRES_CLIENTES.</Clave>\r</Cliente>\r</Clientes>");
  // W-1 was not written, because a refused column fails the whole customer.
  EXPECT_EQ(CommittedCustomers("W-1"), "0");
  // Customer 2's GIRO still holds its seeded value, so the assignment text in the column name
  // never ran.
  EXPECT_EQ(Committed("SELECT GIRO AS V FROM LIBRES_CLIENTES WHERE CLIENTE_ID = 2"), "Ferretería");
}

TEST_F(NuevoClienteMethodTest, AFailedErrorRowEndsTheCall) {
  // With `fail` set, W-2's error row throws out of the call. W-1 before it stays written; W-3
  // after it is never reached.
  log_.fail = true;
  EXPECT_THROW(
      Call("<Clientes>" + Customer("W-1") + Customer("W-2", "") + Customer("W-3") + "</Clientes>"),
      std::runtime_error);
  EXPECT_EQ(CommittedCustomers("W-1"), "1");
  EXPECT_EQ(CommittedCustomers("W-3"), "0");
}

}  // namespace
}  // namespace tarv::rest
