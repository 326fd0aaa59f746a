// The call frame against a test company on the local Firebird server, over real sockets on
// 127.0.0.1: the access-key check, the failure path with its replies and error rows, the closing
// of the call's transaction, and the ERP user lookup.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

#include "common/log_row_text.h"
#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/http/monotonic_clock.h"
#include "platform/xml/document.h"
#include "restserver/call_database.h"
#include "restserver/call_frame.h"
#include "restserver/repeated_rows.h"
#include "restserver/rest_host.h"
#include "tests/restserver/company_conexion.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

using testing::FixedClock;
using testing::ScratchFolder;

// The value the fixture stores as the Key row of QXTARV_CONFIG; a call reaches the probe's body
// only when its first argument, trimmed, equals it exactly.
constexpr const char* kStoredKey = "Clave-Secreta";

// The body of the probe method: its second argument says what it does.
std::string ProbeBody(MethodCall& call) {
  // ACCION picks the branch; an action that neither throws nor fails ends in the reply "cuerpo
  // <action>", such as "cuerpo ok".
  const std::string& action = call.args().Text("ACCION");
  // The document holds a Clientes root while a Pedidos root is asked for; the tests expect this
  // branch to reach the caller as the invalid-XML reply.
  if (action == "xml") {
    xml::Document document;
    document.SetText("<Clientes></Clientes>");
    document.OpenRoot("Pedidos");
  }
  if (action == "falla") throw std::runtime_error("algo falló");
  // 1 << 20 is 1,048,576 characters, far above what an error row keeps, so the row must be cut.
  if (action == "larga") throw std::runtime_error("algo falló: " + std::string(1 << 20, 'x'));
  // Queries a table the schema lacks, so the failure comes from Firebird itself.
  if (action == "tabla")
    fb::Statement(call.database().read_transaction(), "SELECT PEDIDO_ID FROM QXTARV_NO_EXISTE")
        .Open();
  // Failures whose texts only read like those of a bad document or a missing table.
  if (action == "dice-xml") throw std::runtime_error("Interface not supported");
  if (action == "dice-tabla")
    throw std::runtime_error("Dynamic SQL Error\n-Table unknown\n-QXTARV_PEDIDOS");
  // Restarts the call's transaction and inserts without committing: under kWrites the frame must
  // roll it back, and under kReads the insert must be refused.
  if (action == "escribe") {
    call.database().RestartTrans();
    fb::Statement(
        call.database().transaction(),
        "INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Temporal', 'x')")
        .Execute();
  }
  return "cuerpo " + action;
}

// Only ACCION goes to the trace, so the key never reaches the trace file.
std::string ProbeTrace(const MethodArguments& args) { return "ACCION: " + args.Text("ACCION"); }

// Each test gets a fresh company with the product schema and the Key row, a Conexion.ini for it,
// and a host on a free loopback port that serves only the probe.
class FrameDatabaseTest : public ::testing::Test {
 protected:
  FrameDatabaseTest() {
    fixture::InstallProductSchema(company_);
    company_.ExecuteSql(std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) "
                                    "VALUES (-1, 'Key', '") +
                        kStoredKey + "')");
    // Calls pick up this file after the host has started, which is why later tests can rewrite it
    // to change the connection.
    testing::WriteConexionIni(folder_.path(), company_);
    host_ = testing::StartMethodHost(folder_, probe_, environment_, clock_);
  }

  // The reply text of a call of the probe with `key` and `action`.
  std::string Call(const std::string& key, const std::string& action) {
    httplib::Client client("127.0.0.1", host_->port());
    // The arguments are positional, key first, in the order of the probe's argument list KEY,
    // ACCION.
    nlohmann::json body = {{"_parameters", {key, action}}};
    httplib::Result reply =
        client.Post("/qorin/tarv/Metodo/REST_PRUEBA", body.dump(), "application/json");
    // A missing reply gives a marker text, so the caller's comparison fails readably instead of
    // reading an empty result.
    if (!reply) return "<no reply>";
    // Refusals and failures also come back with status 200; only the body tells them apart.
    EXPECT_EQ(reply->status, 200);
    return reply->body;  // Latin-1 on the wire
  }

  // "MODULO|ERROR" of every error row, oldest first.
  std::vector<std::string> ErrorRows() {
    // A separate SYSDBA attachment with a new transaction on each call, so rows the host committed
    // since the last read are seen.
    fb::Attachment erp(company_.CompanyAsSysdba());
    fb::Transaction read(erp);
    read.Start();
    fb::Statement rows(read, "SELECT MODULO, ERROR FROM QXTARV_LOGS ORDER BY LOG_ID");
    rows.Open();
    std::vector<std::string> result;
    while (rows.Fetch()) result.push_back(rows.GetText("MODULO") + "|" + rows.GetText("ERROR"));
    return result;
  }

  std::string CountOf(const std::string& nombre) {
    fb::Attachment erp(company_.CompanyAsSysdba());
    fb::Transaction read(erp);
    read.Start();
    // The count comes back as text, "0" when no row matches, read in a fresh transaction that sees
    // only committed rows.
    fb::Statement count(read, "SELECT COUNT(*) AS N FROM QXTARV_CONFIG WHERE NOMBRE = :NOMBRE");
    count.SetText("NOMBRE", nombre);
    count.Open();
    count.Fetch();
    return count.GetText("N");
  }

  // Members are destroyed in reverse order, so host_, declared last, goes first while the
  // environment, pools, clock and folder it refers to still exist.
  fixture::TestCompany company_;
  ScratchFolder folder_;
  FixedClock clock_;
  TraceSlots slots_;
  testing::TestPools pools_;
  CallEnvironment environment_{folder_.path(), slots_, clock_, pools_.company, pools_.users};
  // Tests change fields of probe_ after the host has started and the calls see the change, so the
  // host keeps referring to this object; "PRUEBA" heads each trace and "REST_PRUEBA: " begins each
  // error row.
  MetodoMethod probe_{"REST_PRUEBA",
                      {{"KEY"}, {"ACCION"}},
                      "PRUEBA",
                      "REST_PRUEBA: ",
                      true,
                      ProbeTrace,
                      ProbeBody,
                      {},
                      DatabaseUse::kWrites};
  std::unique_ptr<RestHost> host_;
};

// Compared against the raw reply body, so it is written with the byte escape of the wire text,
// while error rows are compared as read from the database.
constexpr const char* kWrongKey = "La clave de autenticaci\xF3n es incorrecta.";

// Leading and trailing blanks are trimmed, case and length must match, and an empty key is
// refused.
TEST_F(FrameDatabaseTest, KeyIsTrimmedAndCompareExactly) {
  struct {
    const char* key;
    const char* reply;
  } cases[] = {
      {"Clave-Secreta", "cuerpo ok"},
      {"  Clave-Secreta \t", "cuerpo ok"},
      {"clave-secreta", kWrongKey},
      {"Clave-Secret", kWrongKey},
      {"", kWrongKey},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(c.key, "ok"), c.reply) << c.key;
  // One row for each of the three refused cases: the fixture's environment has no throttle, so
  // every refusal is written.
  std::vector<std::string> wrong_key_row(
      3, "Web Service|REST_PRUEBA: La clave de autenticación es incorrecta.");
  EXPECT_EQ(ErrorRows(), wrong_key_row);
}

// The time of the wrong-key rows' throttle, moved by the test.
class ManualClock : public http::MonotonicClock {
 public:
  // Starts at the clock's zero and moves only through Advance, so the test decides when a minute
  // has passed.
  std::chrono::steady_clock::time_point Now() const override { return now_; }
  void Advance(std::chrono::seconds by) { now_ += by; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

TEST_F(FrameDatabaseTest, WrongKeyRowsAreWrittenOnceAMinuteWithTheirCount) {
  ManualClock steady;
  RepeatedRows throttle(steady);
  // The sixth value stays null and the seventh gives the throttle; the new host replaces the
  // fixture's host for the rest of the test.
  CallEnvironment throttled{folder_.path(), slots_,  clock_,   pools_.company,
                            pools_.users,   nullptr, &throttle};
  host_ = testing::StartMethodHost(folder_, probe_, throttled, clock_);
  const std::string row = "Web Service|REST_PRUEBA: La clave de autenticación es incorrecta.";

  // All 40 refusals fall in the same instant: the first writes a row and the other 39 are held
  // back.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Call("clave-ajena", "ok"), kWrongKey) << i;
  steady.Advance(std::chrono::seconds(59));
  // At 59 seconds the minute has not passed, so this refusal is held back as the 40th; an empty
  // key counts as the same reason as a wrong one.
  EXPECT_EQ(Call("", "ok"), kWrongKey);
  EXPECT_EQ(ErrorRows(), std::vector<std::string>{row});

  // A minute after the row, the next one stands for itself and the 40 held back.
  steady.Advance(std::chrono::seconds(1));
  EXPECT_EQ(Call("clave-ajena", "ok"), kWrongKey);
  // This one falls within the minute of the new row, so it is held back and the rows stay two.
  EXPECT_EQ(Call("clave-ajena", "ok"), kWrongKey);
  EXPECT_EQ(ErrorRows(),
            (std::vector<std::string>{row, row + " (41 veces desde el registro anterior)"}));

  // A call with the key is served as ever, and its failures are not held back.
  EXPECT_EQ(Call(kStoredKey, "ok"), "cuerpo ok");
  EXPECT_EQ(Call(kStoredKey, "falla"), "Error general: algo fall\xF3");
  EXPECT_EQ(Call(kStoredKey, "falla"), "Error general: algo fall\xF3");
  // Two throttled rows plus one for each failure of the body gives 2 + 2 = 4; the successful call
  // writes none.
  EXPECT_EQ(ErrorRows().size(), 4u);
  // steady and throttle are locals of the test body and are destroyed before the fixture's
  // members.
  host_.reset();  // before the throttle it calls into
}

// A blank stored key refuses every call with the same reply, even a call that sends the blank
// value itself or the old key; the reply ends with a space.
TEST_F(FrameDatabaseTest, MissingOrBlankKeySettingStopsEveryCall) {
  const std::string reply =
      "Error general: Configure todas las preferencias desde el configurador antes de continuar. ";
  for (const char* stored : {"", "   "}) {
    company_.ExecuteSql(std::string("UPDATE QXTARV_CONFIG SET VALOR = '") + stored +
                        "' WHERE NOMBRE = 'Key'");
    EXPECT_EQ(Call(stored, "ok"), reply) << "[" << stored << "]";
    EXPECT_EQ(Call(kStoredKey, "ok"), reply) << "[" << stored << "]";
  }
  company_.ExecuteSql("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'Key'");
  EXPECT_EQ(Call("", "ok"), reply);
  // Two refused calls for each of the two blank values, plus one after the row is deleted, give 5
  // rows.
  EXPECT_EQ(ErrorRows(), std::vector<std::string>(5, "Web Service|REST_PRUEBA: " + reply));
}

TEST_F(FrameDatabaseTest, RowsOfACompanyWithoutKeyAreWrittenOnceAMinuteWithTheirCount) {
  ManualClock steady;
  RepeatedRows throttle(steady);
  CallEnvironment throttled{folder_.path(), slots_,  clock_,   pools_.company,
                            pools_.users,   nullptr, &throttle};
  host_ = testing::StartMethodHost(folder_, probe_, throttled, clock_);
  const std::string reply =
      "Error general: Configure todas las preferencias desde el configurador antes de continuar. ";
  const std::string row = "Web Service|REST_PRUEBA: " + reply;
  company_.ExecuteSql("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'Key'");

  // The right key and a blank key alternate, yet all 30 calls share one reason without a stored
  // key, so the first is written and 29 are held back.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Call(i % 2 ? "" : kStoredKey, "ok"), reply) << i;
  EXPECT_EQ(ErrorRows(), std::vector<std::string>{row});
  steady.Advance(std::chrono::seconds(60));
  // Sixty seconds after the first row, this call writes one that counts the 29 held back plus
  // itself: 30.
  EXPECT_EQ(Call("", "ok"), reply);
  EXPECT_EQ(ErrorRows(),
            (std::vector<std::string>{row, row + " (30 veces desde el registro anterior)"}));

  // A wrong key is another reason, throttled apart from this one.
  company_.ExecuteSql(
      std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
      kStoredKey + "')");
  // Written at once although the minute of the previous row has not passed, which gives three
  // rows.
  EXPECT_EQ(Call("clave-ajena", "ok"), kWrongKey);
  EXPECT_EQ(ErrorRows().size(), 3u);
  host_.reset();  // before the throttle it calls into
}

// A bad document gets its fixed text; any other failure gets "Error general: " and its message,
// and both are logged with the method's prefix.
TEST_F(FrameDatabaseTest, FailuresOfTheBodyReplyAndAreLogged) {
  EXPECT_EQ(Call(kStoredKey, "xml"), "El XML recibido no es v\xE1lido.");
  EXPECT_EQ(Call(kStoredKey, "falla"), "Error general: algo fall\xF3");
  EXPECT_EQ(ErrorRows(),
            (std::vector<std::string>{"Web Service|REST_PRUEBA: El XML recibido no es válido.",
                                      "Web Service|REST_PRUEBA: Error general: algo falló"}));
}

TEST_F(FrameDatabaseTest, ALongErrorIsStoredCutInItsRow) {
  Call(kStoredKey, "larga");
  const std::vector<std::string> rows = ErrorRows();
  ASSERT_EQ(rows.size(), 1u);
  // Only the ERROR column is limited, so the MODULO part is removed before measuring.
  const std::string row = rows[0].substr(std::string("Web Service|").size());
  EXPECT_LE(row.size(), kLogRowTextLimit);
  // rfind at position 0 returns 0 only when the row starts with this text, which shows that the
  // start of the message is kept.
  EXPECT_EQ(row.rfind("REST_PRUEBA: Error general: algo falló: xxxx", 0), 0u);
  const std::string whole = "REST_PRUEBA: Error general: algo falló: " + std::string(1 << 20, 'x');
  // The cut row ends with a marker that gives the byte size of the whole uncut text.
  EXPECT_EQ(row.substr(row.find("...[")),
            "...[texto recortado: " + std::to_string(whole.size()) + " bytes en total]");
}

// Once the method has its own reply for missing tables, bad documents and missing tables are
// answered but not logged; only the general failure writes a row.
TEST_F(FrameDatabaseTest, AMethodThatNamesMissingTablesLogsOnlyGeneralErrors) {
  probe_.missing_tables_reply = "Faltan las tablas.";
  EXPECT_EQ(Call(kStoredKey, "xml"), "El XML recibido no es v\xE1lido.");
  EXPECT_EQ(Call(kStoredKey, "tabla"), "Faltan las tablas.");
  EXPECT_EQ(Call(kStoredKey, "falla"), "Error general: algo fall\xF3");
  EXPECT_EQ(ErrorRows(),
            std::vector<std::string>{"Web Service|REST_PRUEBA: Error general: algo falló"});
}

// A failure is told by its kind, never by its text.
TEST_F(FrameDatabaseTest, AFailureThatOnlyReadsLikeABadDocumentOrAMissingTableIsAGeneralError) {
  probe_.missing_tables_reply = "Faltan las tablas.";
  EXPECT_EQ(Call(kStoredKey, "dice-xml"), "Error general: Interface not supported");
  EXPECT_EQ(Call(kStoredKey, "dice-tabla"),
            "Error general: Dynamic SQL Error\n-Table unknown\n-QXTARV_PEDIDOS");
  EXPECT_EQ(
      ErrorRows(),
      (std::vector<std::string>{
          "Web Service|REST_PRUEBA: Error general: Interface not supported",
          "Web Service|REST_PRUEBA: Error general: Dynamic SQL Error\n-Table unknown\n-QXTARV_PEDIDOS"}));
}

TEST_F(FrameDatabaseTest, WhatTheBodyLeavesOpenIsRolledBack) {
  EXPECT_EQ(Call(kStoredKey, "escribe"), "cuerpo escribe");
  // The body never committed its insert; a count of 0 shows the frame rolled back what it left
  // open.
  EXPECT_EQ(CountOf("Temporal"), "0");
}

TEST_F(FrameDatabaseTest, AReadingMethodCannotWriteAndStillLogsItsErrors) {
  probe_.database_use = DatabaseUse::kReads;
  // Under kReads the call's transaction refuses the insert, and Firebird's read-only message
  // reaches the reply.
  const std::string reply = Call(kStoredKey, "escribe");
  EXPECT_TRUE(reply.starts_with("Error general: ")) << reply;
  EXPECT_NE(reply.find("read-only transaction"), std::string::npos) << reply;
  EXPECT_EQ(CountOf("Temporal"), "0");
  EXPECT_EQ(Call(kStoredKey, "ok"), "cuerpo ok");  // the attachment serves the next call
  // The failure still writes its single row, although the call could only read.
  const std::vector<std::string> rows = ErrorRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].starts_with("Web Service|REST_PRUEBA: Error general: ")) << rows[0];
}

TEST_F(FrameDatabaseTest, WrongDatabasePasswordNamesNoPassword) {
  // Rewritten after the host started and picked up by the call; the reply keeps its field labels
  // but holds no user, password or database path.
  testing::WriteConexionIni(folder_.path(), company_, "otra-cosa");
  EXPECT_EQ(Call(kStoredKey, "ok"),
            "Error general: El usuario o la contrase\xF1"
            "a no son v\xE1lidos BD.  Usuario:      "
            "Pass2:  BD:");
}

TEST_F(FrameDatabaseTest, MissingLogTableWithWrongKey) {
  // Without the log table, a wrong-key call cannot write its row, and the reply names the missing
  // tables instead of the wrong key.
  company_.ExecuteSql("DROP TABLE QXTARV_LOGS");
  EXPECT_EQ(Call("otra", "ok"),
            "Error general: La tabla QXTARV_PEDIDOS o QXTARV_LOGS no se encuentran registradas, "
            "verifique los metadatos.");
}

TEST_F(FrameDatabaseTest, TracesAndRowsNeverHoldTheKey) {
  // The clock stands still: every call rewrites the same trace file.
  const std::string trace = "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt";
  Call(kStoredKey, "ok");
  EXPECT_EQ(folder_.Read(trace),
            "PRUEBA: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \nACCION: ok\n");
  // A caller without the key leaves none of its input in the trace.
  Call("Clave-Secreta-mala", "ok");
  // The same file is rewritten; after a refused key, the line where ACCION stood is empty.
  EXPECT_EQ(folder_.Read(trace),
            "PRUEBA: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \n\n");
  // No row from either call contains the stored key.
  for (const std::string& row : ErrorRows()) {
    EXPECT_EQ(row.find(kStoredKey), std::string::npos) << row;
  }
}

// A connection that fails keeps the kind of its fault under its fixed text: a server that cannot
// be reached is a lost connection, a wrong password a general failure.
TEST_F(FrameDatabaseTest, AFailedConnectionKeepsTheKindOfItsFault) {
  // A hand-written file whose server cannot be reached and whose data folder does not exist.
  folder_.Write("Conexion.ini",
                "[CONEXION]\nLR=R\nSERVIDOR=127.0.0.1/1\nDATOS=/no/existe/\nEMPRESA=PE\xD1"
                "A\n"
                "USUARIO=SYSDBA\nPASSWD=x\n");
  CallDatabase unreachable(environment_);
  const Status lost = unreachable.Conexion();
  EXPECT_EQ(lost.kind(), Status::Kind::kConnectionLost) << lost.message();
  // The message ends right after its BD label, with nothing given there.
  EXPECT_TRUE(lost.message().ends_with(" BD:")) << lost.message();

  testing::WriteConexionIni(folder_.path(), company_, "otra-cosa");
  CallDatabase refused(environment_);
  const Status failed = refused.Conexion();
  // A reachable server that refuses the password gives a general failure, not a lost connection.
  EXPECT_EQ(failed.kind(), Status::Kind::kFailed) << failed.message();
}

TEST_F(FrameDatabaseTest, BuscaUsuarioFindsTheErpUser) {
  CallDatabase database(environment_);
  const Status connected = database.Conexion();
  ASSERT_TRUE(connected.ok()) << connected.message();
  // The name matches whatever its case and comes back in upper case.
  EXPECT_EQ(database.BuscaUsuario("tarv_admin").value_or(""), "TARV_ADMIN");
  const Result<std::string> nobody = database.BuscaUsuario("NADIE");
  EXPECT_TRUE(nobody.ok()) << nobody.status().message();
  // An unknown name is not an error: the lookup answers SYSDBA.
  EXPECT_EQ(nobody.value_or(""), "SYSDBA");
}

// The call reads Conexion.ini once: its users lookup goes to the users database of the settings
// the call connected with, whatever the file says meanwhile.
TEST_F(FrameDatabaseTest, BuscaUsuarioUsesTheSettingsTheCallConnectedWith) {
  CallDatabase database(environment_);
  const Status connected = database.Conexion();
  ASSERT_TRUE(connected.ok()) << connected.message();
  // Rewritten after Conexion with a data folder that does not exist; the lookup still succeeds, so
  // it uses the settings read when the call connected.
  folder_.Write("Conexion.ini",
                "[CONEXION]\nLR=R\nSERVIDOR=127.0.0.1\nDATOS=/no/existe/\n"
                "USUARIO=SYSDBA\nPASSWD=x\n");
  const Result<std::string> user = database.BuscaUsuario("TARV_ADMIN");
  EXPECT_TRUE(user.ok()) << user.status().message();
  EXPECT_EQ(user.value_or(""), "TARV_ADMIN");
}

TEST_F(FrameDatabaseTest, AFailedUsersLookupNamesTheConnectionKindAndNoPassword) {
  CallDatabase database(environment_);
  const Status connected = database.Conexion();
  ASSERT_TRUE(connected.ok()) << connected.message();
  const std::filesystem::path users = company_.data_folder() / "System" / "Config.fdb";
  const std::filesystem::path aside = company_.data_folder() / "System" / "Config.fdb.aparte";
  // Moving the users database aside makes the lookup fail; it is moved back right after the call,
  // before any assertion could end the test and leave it moved.
  std::filesystem::rename(users, aside);
  const Result<std::string> failed = database.BuscaUsuario("TARV_ADMIN");
  std::filesystem::rename(aside, users);
  ASSERT_FALSE(failed.ok());
  // The message ends with " BD:R" and holds no SYSDBA password.
  EXPECT_TRUE(failed.status().message().ends_with(" BD:R")) << failed.status().message();
  EXPECT_EQ(failed.status().message().find(company_.sysdba().password), std::string::npos);
}

}  // namespace
}  // namespace tarv::rest
