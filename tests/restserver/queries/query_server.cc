/*
 * Builds the fixture for the query method tests. The constructor seeds the test company's database
 * and a program folder, then starts a RestServer on a free loopback port. Call posts one method
 * over HTTP and converts its reply, while ErrorRows reads the web service rows of the log table.
 * ExpectCases joins the two, comparing each case's reply and only the log rows that its own call
 * added. The destructor stops the server that the constructor started.
 */
#include "tests/restserver/queries/query_server.h"

#include <httplib.h>

#include <algorithm>

#include "fixtures/testing/product_schema_template.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/restserver/company_conexion.h"

namespace tarv::rest::testing {
namespace {

// Replies come in ISO-8859-1; the tests compare them as UTF-8.
std::string Latin1ToUtf8(const std::string& latin1) {
  // Bytes below 0x80 are copied as they are, and every higher byte becomes two UTF-8 bytes: 0xE9
  // gives 0xC3 (0xC0 | 0xE9 >> 6 = 0xC0 | 3) and 0xA9 (0x80 | 0x29).
  std::string utf8;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

std::string CrLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  // Every line gets a CR, the last one too, so {"a", "b"} gives "a\rb\r" and an empty list gives
  // "".
  for (std::string_view line : lines) text.append(line).append("\r");
  return text;
}

QueryServerTest::QueryServerTest() {
  fixture::InstallProductSchema(company_);
  // Removing any earlier Key row first means the insert below leaves exactly one setting named
  // Key, holding kAccessKey.
  Seed("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'Key'");
  Seed(std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
       kAccessKey + "')");
  // Lists documents 511 to 514 in QXTARV_PEDIDOS under their own ids and folios, reading them from
  // DOCTOS_VE at seed time.
  Seed(
      "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP) "
      "SELECT DOCTO_VE_ID, FOLIO FROM DOCTOS_VE WHERE DOCTO_VE_ID IN (511, 512, 513, 514)");

  // The server reads its connection, program file and port from this folder, so all three must be
  // written before the RestServer is built.
  WriteConexionIni(program_folder_.path(), company_);
  program_folder_.Write("APITarvQorin", "program");
  // The port is written before Start reads it. A port picked as free could still be taken by
  // someone else before the server binds it.
  program_folder_.Write("puerto.txt", std::to_string(FreeLoopbackPort()));
  server_ = std::make_unique<RestServer>(
      RestHost::Options{program_folder_.path(), program_folder_.path() / "APITarvQorin",
                        "127.0.0.1"},
      clock_);
  // ADD_FAILURE does not stop the test. A server that is not listening then shows up as "no reply"
  // failures in Call.
  if (server_->Start() != RestHost::StartResult::kListening) {
    ADD_FAILURE() << "the REST server does not listen";
  }
}

// server_ is always set by the constructor, so Stop runs even when Start did not reach kListening.
QueryServerTest::~QueryServerTest() { server_->Stop(); }

std::string QueryServerTest::Call(const std::string& url_name,
                                  const std::vector<nlohmann::json>& arguments) {
  // The method's arguments go positionally into "_parameters", for example {"_parameters":
  // ["<Articulos>...", "Clave-Acceso-7Q"]}.
  nlohmann::json body = {{"_parameters", arguments}};
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(30);
  httplib::Result reply =
      client.Post("/qorin/tarv/Metodo/" + url_name, body.dump(), "application/json");
  // A failed connection has no status to check. It fails the test and yields "", which will not
  // equal any expected reply.
  if (!reply) {
    ADD_FAILURE() << url_name << ": no reply";
    return {};
  }
  // A status other than 200 fails the test but still returns the converted body, so the reply
  // comparison shows what came back.
  EXPECT_EQ(reply->status, 200) << url_name;
  return Latin1ToUtf8(reply->body);
}

void QueryServerTest::ExpectCases(const std::string& url_name,
                                  const std::vector<QueryCase>& cases) {
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(url_name + ": " + c.name);
    // The log table keeps rows from earlier cases in the same test, so only rows past this count
    // belong to this call.
    const size_t rows_before = ErrorRows().size();
    EXPECT_EQ(Call(url_name, c.arguments), c.reply);
    std::vector<std::string> rows = ErrorRows();
    // std::min keeps the erase inside the vector if the table somehow holds fewer rows than
    // before.
    rows.erase(rows.begin(), rows.begin() + std::min(rows_before, rows.size()));
    EXPECT_EQ(rows, c.rows);
  }
}

std::vector<std::string> QueryServerTest::ErrorRows() const {
  // Reads through a separate sysdba attachment in its own transaction, so it sees the rows that
  // the server's calls have already committed.
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  std::vector<std::string> rows;
  {
    fb::Statement logs(
        transaction, "SELECT ERROR FROM QXTARV_LOGS WHERE MODULO = 'Web Service' ORDER BY LOG_ID");
    logs.Open();
    while (logs.Fetch()) rows.push_back(logs.GetText("ERROR"));
  }
  transaction.Commit();
  return rows;
}

}  // namespace tarv::rest::testing
