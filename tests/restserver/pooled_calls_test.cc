// Calls that share the server's open attachments, over real sockets on 127.0.0.1 against test
// companies on the local Firebird server: a changed Conexion.ini, attachments broken under the
// pool, a call that fails half-way, and 32 calls at once.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/call_frame.h"
#include "restserver/rest_host.h"
#include "tests/restserver/company_conexion.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

using namespace std::chrono_literals;
using testing::FixedClock;
using testing::ScratchFolder;

// Where the probe's "espera" calls stop until the test lets them go on.
class Gate {
 public:
  // Called by a probe: counts it in, then waits until Open() (at most a minute).
  void Pass() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, 60s, [&] { return open_; });
  }
  // Waits until `count` probes have arrived (at most a minute); whether they did.
  bool AwaitArrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return arrived_ >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    open_ = false;
    arrived_ = 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

Gate gate;

std::string ConnectionIdIn(fb::Transaction& transaction) {
  fb::Statement id(transaction, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
  id.Open();
  id.Fetch();
  return id.GetText("ID");
}

// The probe method's body; its second argument says what it does:
//   "id"      replies the server's id of the call's connection;
//   "espera"  waits at the gate, then replies the id;
//   "a-medias" writes a setting row, opens a cursor and fails;
//   "cuenta"  replies the id and how many rows of that setting it sees.
std::string ProbeBody(MethodCall& call) {
  const std::string& action = call.args().Text("ACCION");
  call.database().RestartTrans();
  fb::Transaction& transaction = call.database().transaction();
  if (action == "espera") gate.Pass();
  if (action == "a-medias") {
    fb::Statement(
        transaction,
        "INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Temporal', 'x')")
        .Execute();
    fb::Statement cursor(transaction, "SELECT NOMBRE FROM QXTARV_CONFIG");
    cursor.Open();
    cursor.Fetch();
    throw std::runtime_error("falla a medias");
  }
  std::string reply = ConnectionIdIn(transaction);
  if (action == "cuenta") {
    fb::Statement count(transaction,
                        "SELECT COUNT(*) AS N FROM QXTARV_CONFIG WHERE NOMBRE = 'Temporal'");
    count.Open();
    count.Fetch();
    reply += " " + count.GetText("N");
  }
  return reply;
}

std::string NoTrace(const MethodArguments&) { return {}; }

// Whether `reply` is a connection id.
bool IsConnectionId(const std::string& reply) {
  return !reply.empty() && reply.find_first_not_of("0123456789") == std::string::npos;
}

// A company at the product's schema version whose access key is `key`.
class KeyedCompany {
 public:
  explicit KeyedCompany(const std::string& key) {
    fixture::InstallProductSchema(company_);
    company_.ExecuteSql(
        "INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '" + key + "')");
  }
  const fixture::TestCompany& company() const { return company_; }

 private:
  fixture::TestCompany company_;
};

class PooledCallsTest : public ::testing::Test {
 protected:
  PooledCallsTest() {
    gate.Reset();
    testing::WriteConexionIni(folder_.path(), first_.company());
    host_ = testing::StartMethodHost(folder_, {&probe_, &reading_probe_}, environment_, clock_);
  }

  ~PooledCallsTest() override { gate.Open(); }

  // The reply of the probe with `key` and `action` (Latin-1 on the wire).
  std::string Call(const std::string& key, const std::string& action,
                   const char* method = "REST_PRUEBA") {
    httplib::Client client("127.0.0.1", host_->port());
    client.set_read_timeout(120);
    const nlohmann::json body = {{"_parameters", {key, action}}};
    httplib::Result reply =
        client.Post(std::string("/qorin/tarv/Metodo/") + method, body.dump(), "application/json");
    return reply && reply->status == 200 ? reply->body : "<no reply>";
  }

  // A call started now on a thread of its own.
  std::future<std::string> Start(const std::string& action, const char* method = "REST_PRUEBA") {
    return std::async(std::launch::async,
                      [this, action, method] { return Call(kFirstKey, action, method); });
  }

  // The ids of this process's connections to `company`'s database (the monitor's own left out),
  // and how many of them have a transaction active.
  struct Connections {
    std::vector<std::int64_t> ids;
    int active_transactions = 0;
  };
  static Connections ConnectionsTo(const fixture::TestCompany& company) {
    fb::Attachment monitor(company.CompanyAsSysdba());
    fb::Transaction read(monitor);
    read.Start();
    Connections result;
    fb::Statement ids(
        read,
        "SELECT A.MON$ATTACHMENT_ID AS ID, (SELECT COUNT(*) FROM MON$TRANSACTIONS T "
        "WHERE T.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID AND T.MON$STATE = 1) AS ACTIVE "
        "FROM MON$ATTACHMENTS A WHERE A.MON$REMOTE_PID = :PID AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    ids.SetInt("PID", getpid());
    ids.Open();
    while (ids.Fetch()) {
      result.ids.push_back(ids.GetInt("ID"));
      result.active_transactions += static_cast<int>(ids.GetInt("ACTIVE"));
    }
    return result;
  }

  // Ends every connection of this process to `company`'s database but the caller's, as an
  // administrator does, and as a restart of the server does to every connection. The server's
  // own connections and everyone else's are left alone.
  static void EndConnections(const fixture::TestCompany& company) {
    fb::Attachment admin(company.CompanyAsSysdba());
    fb::Transaction end(admin);
    end.Start();
    fb::Statement kill(
        end,
        "DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = :PID AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.SetInt("PID", getpid());
    kill.Execute();
    end.Commit();
  }

  static constexpr const char* kFirstKey = "Clave-Primera";
  KeyedCompany first_{kFirstKey};
  ScratchFolder folder_;
  FixedClock clock_;
  TraceSlots slots_;
  AttachmentPool company_pool_{AttachmentPool::Options{}};
  AttachmentPool users_pool_{AttachmentPool::Options{}};
  CallEnvironment environment_{folder_.path(), slots_, clock_, company_pool_, users_pool_};
  MetodoMethod probe_{"REST_PRUEBA",
                      {{"KEY"}, {"ACCION"}},
                      "PRUEBA",
                      "REST_PRUEBA: ",
                      false,
                      NoTrace,
                      ProbeBody,
                      {},
                      DatabaseUse::kWrites};
  MetodoMethod reading_probe_{
      "REST_LECTURA", {{"KEY"}, {"ACCION"}}, "LECTURA", "REST_LECTURA: ", false, NoTrace,
      ProbeBody};
  std::unique_ptr<RestHost> host_;
};

constexpr const char* kWrongKey = "La clave de autenticaci\xF3n es incorrecta.";

TEST_F(PooledCallsTest, ACallReusesTheAttachmentOfTheCallBefore) {
  const std::string id = Call(kFirstKey, "id");
  EXPECT_EQ(Call(kFirstKey, "id"), id);
  EXPECT_EQ(ConnectionsTo(first_.company()).ids, std::vector<std::int64_t>{std::stoll(id)});
}

TEST_F(PooledCallsTest, AChangedConexionIniTakesEffectOnTheNextCall) {
  const std::string first_id = Call(kFirstKey, "id");
  KeyedCompany second("Clave-Segunda");
  testing::WriteConexionIni(folder_.path(), second.company());
  EXPECT_EQ(Call(kFirstKey, "id"), kWrongKey);
  const std::string second_id = Call("Clave-Segunda", "id");
  EXPECT_EQ(ConnectionsTo(first_.company()).ids, std::vector<std::int64_t>{})
      << "the old attachment is closed";
  EXPECT_EQ(ConnectionsTo(second.company()).ids, std::vector<std::int64_t>{std::stoll(second_id)});

  testing::WriteConexionIni(folder_.path(), second.company(), "otra-cosa");
  EXPECT_EQ(Call("Clave-Segunda", "id"),
            "Error general: El usuario o la contrase\xF1"
            "a no son v\xE1lidos BD.  Usuario:      Pass2:  BD:");
  EXPECT_EQ(company_pool_.open_count(), 0u);
}

TEST_F(PooledCallsTest, ARestartFailsOnlyTheCallsInFlightAndTheNextCallSucceeds) {
  // Three attachments in the pool, then one call in flight when every connection ends.
  std::vector<std::future<std::string>> warm;
  for (int i = 0; i < 3; ++i) warm.push_back(Start("espera"));
  ASSERT_TRUE(gate.AwaitArrivals(3));
  gate.Open();
  for (auto& call : warm) EXPECT_TRUE(IsConnectionId(call.get()));
  EXPECT_EQ(company_pool_.idle_count(), 3u);

  gate.Reset();
  std::future<std::string> in_flight = Start("espera");
  ASSERT_TRUE(gate.AwaitArrivals(1));
  EndConnections(first_.company());
  gate.Open();
  EXPECT_TRUE(in_flight.get().starts_with("Error general: ")) << "the call in flight fails";

  for (int i = 0; i < 3; ++i) {
    const std::string reply = Call(kFirstKey, "id");
    EXPECT_TRUE(IsConnectionId(reply)) << reply;
  }
  EXPECT_EQ(ConnectionsTo(first_.company()).ids.size(), 1u);
}

TEST_F(PooledCallsTest, ACallThatFailsHalfWayLeavesNothingForTheNextBorrower) {
  const std::string id = Call(kFirstKey, "id");
  EXPECT_EQ(Call(kFirstKey, "a-medias"), "Error general: falla a medias");
  const Connections after = ConnectionsTo(first_.company());
  EXPECT_EQ(after.ids, std::vector<std::int64_t>{std::stoll(id)}) << "the same attachment, kept";
  EXPECT_EQ(after.active_transactions, 0);
  EXPECT_EQ(Call(kFirstKey, "cuenta"), id + " 0");
}

TEST_F(PooledCallsTest, ThirtyTwoCallsAtOnceUseThirtyTwoAttachments) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    gate.Reset();
    std::vector<std::future<std::string>> calls;
    // Writing calls take at most 24 of the 32 places; calls that read keep the others.
    for (int i = 0; i < 32; ++i)
      calls.push_back(Start("espera", i < 24 ? "REST_PRUEBA" : "REST_LECTURA"));
    ASSERT_TRUE(gate.AwaitArrivals(32));
    EXPECT_EQ(ConnectionsTo(first_.company()).ids.size(), 32u);
    gate.Open();
    std::set<std::string> ids;
    for (auto& call : calls) {
      const std::string reply = call.get();
      EXPECT_TRUE(IsConnectionId(reply)) << reply;
      ids.insert(reply);
    }
    EXPECT_EQ(ids.size(), 32u);
  }
  EXPECT_EQ(company_pool_.peak_open_count(), 32u);
  EXPECT_EQ(ConnectionsTo(first_.company()).ids.size(), 32u);
}

}  // namespace
}  // namespace tarv::rest
