// The purchase-order lock against the real server: a copy of a purchase order keeps waiting while
// the order of another process that holds the lock is still at work past the transaction's lock
// time-out, and then finds that order recorded; copies in one process wait for their turn there,
// not in the database; the lookup of a recorded purchase order reads no order but its own.
#include "restserver/orders/purchase_order_guard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::rest {
namespace {

TEST(PurchaseOrderGuardTest, CopyWaitsPastTheLockTimeOutUntilTheHolderHasRecordedTheOrder) {
  fixture::TestCompany company;
  fixture::InstallProductSchema(company);

  // The holder is an order of another process: it holds the lock row, but no turn of this one.
  const std::string lock_row = std::to_string(PurchaseOrderLockId("OC-LENTA"));
  fb::Attachment holder_connection(company.CompanyAsSysdba());
  fb::Transaction holder(holder_connection);
  holder.Start();
  fb::Statement(holder, "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID) VALUES (" + lock_row + ")")
      .Execute();

  // The copy's transaction gives up each single wait after one second.
  std::promise<void> copy_started;
  std::future<std::string> copy = std::async(std::launch::async, [&] {
    fb::Attachment connection(company.CompanyAsSysdba());
    fb::Transaction transaction(connection, fb::TransactionOptions{.lock_timeout_seconds = 1});
    transaction.Start();
    PurchaseOrderGuard guard(transaction);
    copy_started.set_value();
    std::string folio = guard.Claim("OC-LENTA");
    guard.Release();
    transaction.Commit();
    return folio;
  });
  copy_started.get_future().wait();

  // The holder works on for more than two of the copy's lock time-outs, then records order 511.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(copy.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the copy stopped waiting";
  fb::Statement record(holder,
                       "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) "
                       "VALUES (511, 'A-12', 'OC-LENTA')");
  record.Execute();
  fb::Statement(holder, "DELETE FROM QXTARV_PEDIDOS WHERE PEDIDO_ID = " + lock_row).Execute();
  holder.Commit();

  EXPECT_EQ(copy.get(), "A-12");
}

TEST(PurchaseOrderGuardTest, CopiesInOneProcessWaitTheirTurnThereAndNotInTheDatabase) {
  fixture::TestCompany company;
  fixture::InstallProductSchema(company);
  fb::Attachment holder_connection(company.CompanyAsSysdba());
  fb::Transaction holder(holder_connection);
  holder.Start();
  PurchaseOrderGuard holder_guard(holder);
  ASSERT_EQ(holder_guard.Claim("OC-COPIAS"), "");

  constexpr int kCopies = 7;
  std::latch started(kCopies);
  std::vector<std::future<std::string>> copies;
  for (int i = 0; i < kCopies; ++i) {
    copies.push_back(std::async(std::launch::async, [&] {
      fb::Attachment connection(company.CompanyAsSysdba());
      fb::Transaction transaction(connection);
      transaction.Start();
      PurchaseOrderGuard guard(transaction);
      started.count_down();
      std::string folio = guard.Claim("OC-COPIAS");
      guard.Release();
      transaction.Rollback();
      return folio;
    }));
  }
  started.wait();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  // Waiting in the database, the copies would each hold an insert of the lock row, and after the
  // holder's commit they would wait for one another until a lock time-out or the deadlock check.
  fb::Attachment monitor(company.CompanyAsSysdba());
  fb::Transaction read(monitor);
  read.Start();
  fb::Statement waiting(read,
                        "SELECT COUNT(*) AS V FROM MON$STATEMENTS S "
                        "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
                        "WHERE A.MON$REMOTE_PID = :PID AND S.MON$STATE <> 0 "
                        "AND S.MON$SQL_TEXT STARTING WITH 'INSERT INTO QXTARV_PEDIDOS'");
  waiting.SetInt("PID", getpid());
  waiting.Open();
  ASSERT_TRUE(waiting.Fetch());
  EXPECT_EQ(waiting.GetInt("V"), 0);
  read.Commit();

  fb::Statement(holder,
                "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) "
                "VALUES (512, 'A-13', 'OC-COPIAS')")
      .Execute();
  holder_guard.Release();
  holder.Commit();
  holder_guard.EndTurn();
  for (std::future<std::string>& copy : copies) EXPECT_EQ(copy.get(), "A-13");
}

TEST(PurchaseOrderGuardTest, ARecordedPurchaseOrderIsFoundWithoutWalkingTheOrders) {
  fixture::TestCompany company;
  fixture::InstallProductSchema(company);
  // Many orders, and many recorded purchase orders ahead of the one looked up in key order.
  company.ExecuteSql(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
      "WHILE (I <= 400) DO BEGIN "
      "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, ESTATUS, CLIENTE_ID) "
      "VALUES (900000 + :I, 'P', 'Z' || LPAD(:I, 8, '0'), 'P', 2); "
      "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) VALUES (-:I, 'X', 'OTRA-' || :I); "
      "I = I + 1; END "
      "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) VALUES (514, 'PED-0099', 'OC-BUSCADA'); "
      "END");

  fb::Attachment connection(company.CompanyAsSysdba());
  fb::Transaction transaction(connection);
  transaction.Start();
  PurchaseOrderGuard guard(transaction);
  EXPECT_EQ(guard.Claim("OC-BUSCADA"), "PED-0099");

  // The records each table gave the lookup's connection, in whole and through an index.
  fb::Attachment monitor(company.CompanyAsSysdba());
  fb::Transaction read(monitor);
  read.Start();
  fb::Statement reads(
      read,
      "SELECT TRIM(T.MON$TABLE_NAME) || ' ' || R.MON$RECORD_SEQ_READS || ' ' || R.MON$RECORD_IDX_READS "
      "AS V FROM MON$ATTACHMENTS A "
      "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
      "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
      "WHERE A.MON$REMOTE_PID = :PID AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
      "AND T.MON$TABLE_NAME IN ('DOCTOS_VE', 'QXTARV_PEDIDOS') ORDER BY 1");
  reads.SetInt("PID", getpid());
  reads.Open();
  std::vector<std::string> rows;
  while (reads.Fetch()) rows.push_back(reads.GetText("V"));
  EXPECT_EQ(rows, (std::vector<std::string>{"DOCTOS_VE 0 1", "QXTARV_PEDIDOS 0 1"}));
}

}  // namespace
}  // namespace tarv::rest
