// Orders of one series that wait for their turns at the folio counter when the server begins to
// stop, end to end: POSTs on 127.0.0.1 to a server of a company at the product's schema version,
// an ERP user holding the series' counter row so that the orders queue behind it, the stop begun
// while they wait. Calls at work finish within the stop's grace; those still waiting when it ends,
// or still writing their lines, are answered as the stop refuses calls, leave the stop's error row
// and nothing written.
#include <httplib.h>

#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/http/http_server.h"
#include "restserver/call/server_stop.h"
#include "restserver/rest_server.h"
#include "restserver/writers/sales_document_writer.h"
#include "tests/restserver/orders/orders_test_support.h"
#include "tests/restserver/served_company.h"

namespace tarv::rest {
namespace {

using namespace std::chrono_literals;
using testing::FirstFolio;
using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::Pedidos;

constexpr char kKey[] = "clave-de-prueba";
constexpr int kOrders = 6;

struct Reply {
  int status = 0;
  std::string body;
};

class OrderStopTest : public ::testing::Test {
 protected:
  OrderStopTest() : served_(kKey) {}

  // Starts the server with the stop's grace `grace` (and as long to wind down after it).
  void StartServer(std::chrono::milliseconds grace) {
    RestHost::Options options = served_.HostOptions();
    options.stop_grace = grace;
    options.stop_wind_down = grace;
    server_.emplace(options, clock_);
    ASSERT_EQ(server_->Start(), RestHost::StartResult::kListening);
  }

  std::string Value(const std::string& sql) { return served_.Value(sql); }

  // The connections to the company other than the one asking.
  int OpenAttachments() {
    return std::stoi(
        Value("SELECT COUNT(*) AS V FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
              "MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
  }

  // Sends kOrders orders of series A at once, each on a connection of its own, while an ERP user
  // holds the series' counter row, and returns once every call is at work: the first order waits
  // for the ERP user in the database, the others for their turns behind it.
  std::vector<std::future<Reply>> SendOrdersBehindAnErpUser() {
    const int before = OpenAttachments();
    erp_user_.emplace(served_.company().CompanyAsSysdba());
    erp_transaction_.emplace(*erp_user_);
    erp_transaction_->Start();
    fb::Statement hold(
        *erp_transaction_,
        "UPDATE FOLIOS_VENTAS SET CONSECUTIVO = CONSECUTIVO WHERE FOLIO_VENTAS_ID = 1");
    hold.Execute();

    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < kOrders; ++i)
      replies.push_back(PostOrder(Pedidos(Item(KnownCustomer(), Header(), Line()))));
    // Each call at work holds a connection of its own; the ERP user holds one more.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (OpenAttachments() < before + 1 + kOrders && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_GE(OpenAttachments(), before + 1 + kOrders) << "not every call is at work";
    // Time for the calls to write their lines and reach the counter.
    std::this_thread::sleep_for(500ms);
    return replies;
  }

  // Posts `xml` to REST_NUEVO_PEDIDO on a connection of its own; the reply comes later.
  std::future<Reply> PostOrder(const std::string& xml) {
    const std::string body = nlohmann::json{{"_parameters", {xml, std::string(kKey)}}}.dump();
    return std::async(std::launch::async, [this, body] {
      httplib::Client client("127.0.0.1", server_->port());
      client.set_read_timeout(60);
      httplib::Result reply =
          client.Post("/qorin/tarv/Metodo/REST_NUEVO_PEDIDO", body, "application/json");
      return reply ? Reply{reply->status, reply->body} : Reply{};
    });
  }

  void ErpUserLetsGo() {
    erp_transaction_->Rollback();
    erp_transaction_.reset();
    erp_user_.reset();
  }

  testing::ServedCompany served_;
  testing::FixedClock clock_;
  std::optional<fb::Attachment> erp_user_;
  std::optional<fb::Transaction> erp_transaction_;
  std::optional<RestServer> server_;
};

TEST_F(OrderStopTest, OrdersWaitingForTheirTurnsWhenTheStopBeginsAreWrittenAndAnswered) {
  StartServer(20s);
  std::vector<std::future<Reply>> replies = SendOrdersBehindAnErpUser();
  server_->BeginStop();
  std::this_thread::sleep_for(300ms);  // the waiters see the stop begun
  ErpUserLetsGo();
  EXPECT_TRUE(server_->Stop()) << "calls were left at work";

  std::set<std::string> folios, expected;
  for (std::future<Reply>& reply : replies) {
    const Reply got = reply.get();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, testing::CreatedOrder(FirstFolio(got.body)));
    folios.insert(FirstFolio(got.body));
  }
  for (int number = 15; number < 15 + kOrders; ++number) expected.insert(FolioText("A", number));
  EXPECT_EQ(folios, expected);
  EXPECT_EQ(
      Value(
          "SELECT COUNT(*) AS V FROM DOCTOS_VE D JOIN QXTARV_PEDIDOS P ON P.PEDIDO_ID = D.DOCTO_VE_ID "
          "WHERE D.FOLIO = P.FOLIO_MICROSIP AND D.FOLIO BETWEEN 'A00000015' AND 'A00000020'"),
      std::to_string(kOrders));
  EXPECT_EQ(Value("SELECT LIST(ERROR, ' | ') AS V FROM QXTARV_LOGS"), "") << "an order was refused";
}

TEST_F(OrderStopTest, OrdersStillWaitingWhenTheGraceEndsAreRefusedForTheStopWithNothingWritten) {
  StartServer(1s);
  std::vector<std::future<Reply>> replies = SendOrdersBehindAnErpUser();
  server_->BeginStop();
  // The ERP user holds the series past the grace: the orders waiting for their turns leave then,
  // and the first, which waits in the database, cannot be waited for.
  EXPECT_FALSE(server_->Stop());
  for (std::future<Reply>& reply : replies) {
    const Reply got = reply.get();
    EXPECT_EQ(got.status, 503);
    EXPECT_EQ(got.body, http::kStopping);
  }
  // Let go now, the first order gets its folio, but may no longer commit it.
  ErpUserLetsGo();
  server_.reset();  // waits for the call still at work

  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS"), "0");
  EXPECT_EQ(
      Value("SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE FOLIO BETWEEN 'A00000015' AND 'A99999999'"),
      "0");
  EXPECT_EQ(Value("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"), "15");
  const std::string stop_row = std::string("REST_NUEVO_PEDIDO: ") + kStoppedCallText;
  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_LOGS WHERE ERROR = '" + stop_row + "'"),
            std::to_string(kOrders))
      << Value("SELECT LIST(ERROR, ' | ') AS V FROM QXTARV_LOGS");
  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_LOGS WHERE ERROR <> '" + stop_row + "'"), "0");
}

TEST_F(OrderStopTest, AnOrderStillWritingItsLinesWhenTheGraceEndsLeavesThemWithNothingWritten) {
  StartServer(500ms);
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += Line();
  const int before = OpenAttachments();
  std::future<Reply> reply = PostOrder(Pedidos(Item(KnownCustomer(), Header(), lines)));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (OpenAttachments() <= before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  server_->BeginStop();
  // Its lines take far longer than the grace; it leaves at the next line, within the wind-down.
  EXPECT_TRUE(server_->Stop()) << "the call was still at work";
  const Reply got = reply.get();
  EXPECT_EQ(got.status, 503);
  EXPECT_EQ(got.body, http::kStopping);
  EXPECT_EQ(
      Value("SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE FOLIO BETWEEN 'A00000015' AND 'A99999999'"),
      "0");
  EXPECT_EQ(Value("SELECT LIST(ERROR, ' | ') AS V FROM QXTARV_LOGS"),
            std::string("REST_NUEVO_PEDIDO: ") + kStoppedCallText);
}

}  // namespace
}  // namespace tarv::rest
