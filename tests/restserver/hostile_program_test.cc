// APITarvQorin itself under hostile requests and slow clients, on loopback, over a test company:
// after each request the process still serves, and the program folder stays small.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/orders/purchase_order_guard.h"
#include "tests/platform/http/raw_http_client.h"
#include "tests/restserver/company_conexion.h"
#include "tests/restserver/host_test_support.h"
#include "tests/restserver/orders/orders_test_support.h"

extern char** environ;

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using http::testing::Nested;
using http::testing::RawConnection;
using http::testing::RawRequest;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::FreeLoopbackPort;
using testing::ScratchFolder;

constexpr char kKey[] = "Clave-Acceso-7Q";
constexpr char kVersionCall[] = "/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION";

std::string Parameters(const std::vector<std::string>& values) {
  return nlohmann::json{{"_parameters", values}}.dump();
}

// The program in a folder of its own beside a Conexion.ini for a test company that holds the key.
class HostileProgramTest : public ::testing::Test {
 protected:
  HostileProgramTest() {
    fixture::InstallProductSchema(company_);
    company_.ExecuteSql("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'Key'");
    company_.ExecuteSql(
        std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
        kKey + "')");
    testing::WriteConexionIni(folder_.path(), company_);
    fs::copy_file(TARV_PROGRAM, folder_.path() / "APITarvQorin");
    fs::permissions(folder_.path() / "APITarvQorin", fs::perms::owner_all);
  }

  ~HostileProgramTest() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void SetUp() override {
    // Chosen just before the start: the company's set-up takes a while, and a port found free
    // earlier may be taken meanwhile.
    port_ = FreeLoopbackPort();
    folder_.Write("puerto.txt", std::to_string(port_));
    std::string program = (folder_.path() / "APITarvQorin").string();
    std::vector<std::string> environment{
        "TARV_TICK_INTERVAL_MS=600000"};  // no tick: the REST server is looked at
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("NOTIFY_SOCKET=")) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (!RawConnection(port_).connected()) {
      ASSERT_TRUE(Alive()) << "the program ended";
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the program does not listen";
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

  bool Alive() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The version query with the right key, as the platform calls it; its reply body or "".
  std::string VersionCall(httplib::Client& client) {
    httplib::Result reply = client.Post(kVersionCall, Parameters({kKey}), "application/json");
    return reply && reply->status == 200 ? reply->body : std::string();
  }

  // The latencies in milliseconds of version calls made one after the other on one kept-alive
  // connection until `end`, sorted; `answered` counts those answered.
  std::vector<double> TimedVersionCalls(std::chrono::steady_clock::time_point end, int* answered) {
    httplib::Client client("127.0.0.1", port_);
    client.set_keep_alive(true);
    client.set_read_timeout(5, 0);
    std::vector<double> latencies;
    while (std::chrono::steady_clock::now() < end) {
      const auto start = std::chrono::steady_clock::now();
      if (!VersionCall(client).empty()) ++*answered;
      latencies.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
  }

  std::uintmax_t TraceBytes() const {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path().filename().string().starts_with("Log_metodo_")) bytes += entry.file_size();
    }
    return bytes;
  }

  fixture::TestCompany company_;
  ScratchFolder folder_;
  int port_ = 0;
  pid_t pid_ = 0;
};

TEST_F(HostileProgramTest, HostileRequestsLeaveTheProcessServingAndTheFolderSmall) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  const std::string version = VersionCall(client);
  ASSERT_FALSE(version.empty());

  const std::string order = "/qorin/tarv/Metodo/REST_NUEVO_PEDIDO";
  const std::string too_deep = R"({"error":"Message content nests deeper than 64 levels."})";
  const std::string deep_xml =
      R"({"error":"Argument XML_ENVIO of method updateREST_NUEVO_PEDIDO nests its elements deeper than 64 levels."})";
  const std::string big_xml = "<Pedidos>" + std::string(30 * 1024 * 1024, 'x') + "</Pedidos>";
  const std::string smuggled = RawRequest("GET", "/qorin/tarv/Metodo/updateREST_NUEVO_CLIENTE");
  const struct Case {
    const char* name;
    std::string request;
    int status;
    std::string reply;  // empty: not compared
  } cases[] = {
      {"JSON arrays 100,000 deep without a key",
       RawRequest("POST", order, Nested("[", "]", 100000)), 400, too_deep},
      {"JSON objects 100,000 deep", RawRequest("POST", order, Nested("{\"a\":", "}", 100000)), 400,
       too_deep},
      {"XML 100,000 deep with the key",
       RawRequest("POST", order, Parameters({Nested("<a>", "</a>", 100000), kKey})), 400, deep_xml},
      {"a 30 MB document with a wrong key",
       RawRequest("POST", order, Parameters({big_xml, "otra"})), 200,
       "La clave de autenticaci\xF3n es incorrecta."},
      {"a body above the bound", RawRequest("POST", order, std::string(33 * 1024 * 1024, ' ')), 413,
       ""},
      {"both length headers",
       "POST " + order + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
           std::to_string(5 + smuggled.size()) + "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
           smuggled,
       400, ""},
      {"HEAD of a writing method",
       RawRequest("HEAD", "/qorin/tarv/Metodo/updateREST_NUEVO_CLIENTE"), 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uintmax_t traces_before = TraceBytes();
    RawConnection connection(port_);
    ASSERT_TRUE(connection.Send(c.request) || c.status == 413);
    const bool head = c.request.starts_with("HEAD");
    std::optional<http::testing::RawReply> reply = connection.ReadReply(seconds(60), head);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    if (!c.reply.empty()) {
      EXPECT_EQ(reply->body, c.reply);
    }
    if (c.status == 400 && c.name == std::string("both length headers")) {
      EXPECT_TRUE(connection.ClosedWithin(seconds(5)));  // the smuggled request is never served
    }
    EXPECT_TRUE(Alive());
    EXPECT_EQ(VersionCall(client), version);
    // A call refused before its key was checked leaves at most a trace of its first lines.
    EXPECT_LT(TraceBytes() - traces_before, 1024u);
  }
  std::uintmax_t folder_bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    if (entry.path().filename() != "APITarvQorin") folder_bytes += entry.file_size();
  }
  std::cout << "program folder after the hostile requests: " << folder_bytes << " bytes"
            << std::endl;
  EXPECT_LT(folder_bytes, 64u * 1024);
}

// Every normal call is answered while 500 clients hold connections that never finish their header
// (each waits at most the client's 5-second read time-out). The latencies are printed beside those
// of calls made alone; the one-second target is read from them, not asserted on a shared machine.
TEST_F(HostileProgramTest, NormalCallsAreAnsweredWhile500ClientsTrickleTheirHeaders) {
  int answered_alone = 0;
  const std::vector<double> alone =
      TimedVersionCalls(std::chrono::steady_clock::now() + seconds(1), &answered_alone);
  // 500 slow clients from five loopback addresses (100 each, within the per-address bound), each
  // sending one header line a second and never ending its header.
  std::vector<RawConnection> slow;
  for (int i = 0; i < 500; ++i) {
    slow.emplace_back(port_, "127.0.0." + std::to_string(2 + i % 5));
    ASSERT_TRUE(slow.back().connected()) << i;
    ASSERT_TRUE(
        slow.back().Send("POST " + std::string(kVersionCall) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"))
        << i;
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (int line = 0; !done; ++line) {
      for (RawConnection& connection : slow)
        connection.Send("X-Line-" + std::to_string(line) + ": a\r\n");
      for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(milliseconds(100));
    }
  });

  int answered = 0;
  const std::vector<double> latencies =
      TimedVersionCalls(std::chrono::steady_clock::now() + seconds(5), &answered);
  done = true;
  trickle.join();
  std::cout << "with 500 slow clients: " << latencies.size() << " version calls, p50 "
            << latencies[latencies.size() / 2] << " ms, max " << latencies.back()
            << " ms (alone: p50 " << alone[alone.size() / 2] << " ms, max " << alone.back()
            << " ms)" << std::endl;
  EXPECT_EQ(answered, static_cast<int>(latencies.size()));
  EXPECT_TRUE(Alive());
}

TEST_F(HostileProgramTest, NewCallersAreServedRightAfterABurstOf32KeptAliveClients) {
  std::atomic<int> refused{0};
  const auto clients = [&](int count, int calls) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&] {
        httplib::Client client("127.0.0.1", port_);
        client.set_keep_alive(true);
        client.set_read_timeout(30, 0);
        for (int j = 0; j < calls; ++j) {
          if (VersionCall(client).empty()) ++refused;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  };
  clients(32, 5);
  clients(8, 10);
  EXPECT_EQ(refused.load(), 0);
}

TEST_F(HostileProgramTest, ACallInProgressAtSigtermGetsItsReplyAndNoNewCallIsTaken) {
  // The order waits for the lock row of its purchase order, held by a transaction of the test as a
  // copy being recorded would hold it: it is in progress when SIGTERM comes.
  fb::Attachment erp(company_.CompanyAsSysdba());
  fb::Transaction holder(erp);
  holder.Start();
  fb::Statement(holder, "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID) VALUES (" +
                            std::to_string(PurchaseOrderLockId("OC-TERMINA")) + ")")
      .Execute();
  const std::string order =
      Parameters({testing::Pedidos(testing::Item(
                      testing::KnownCustomer(),
                      testing::Header("<OrdenCompra>OC-TERMINA</OrdenCompra>"), testing::Line())),
                  kKey});
  std::future<std::optional<http::testing::RawReply>> in_progress =
      std::async(std::launch::async, [&] {
        RawConnection connection(port_);
        connection.Send(RawRequest("POST", "/qorin/tarv/Metodo/REST_NUEVO_PEDIDO", order));
        return connection.ReadReply(seconds(60));
      });
  std::this_thread::sleep_for(seconds(1));

  kill(pid_, SIGTERM);
  std::this_thread::sleep_for(milliseconds(300));
  RawConnection late(port_);
  EXPECT_FALSE(late.connected() &&
               late.Send(RawRequest("POST", kVersionCall, Parameters({kKey}))) &&
               late.ReadReply(seconds(2)))
      << "a call was taken after SIGTERM";
  holder.Rollback();

  const std::optional<http::testing::RawReply> reply = in_progress.get();
  ASSERT_TRUE(reply) << "the order in progress got no reply";
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, testing::CreatedOrder("A00000015"));
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (std::chrono::steady_clock::now() < deadline && waitpid(pid_, &status, WNOHANG) != pid_) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the program did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pid_ = 0;
}

}  // namespace
}  // namespace tarv::rest
