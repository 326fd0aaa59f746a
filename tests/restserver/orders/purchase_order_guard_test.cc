// The purchase-order lock against the real server: a copy of a purchase order keeps waiting while
// the order that holds the lock is still at work past the transaction's lock time-out, and then
// finds that order recorded.
#include "restserver/orders/purchase_order_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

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

  fb::Attachment holder_connection(company.CompanyAsSysdba());
  fb::Transaction holder(holder_connection);
  holder.Start();
  PurchaseOrderGuard holder_guard(holder);
  ASSERT_EQ(holder_guard.Claim("OC-LENTA"), "");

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
  EXPECT_EQ(copy.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the copy stopped waiting";
  fb::Statement record(holder,
                       "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) "
                       "VALUES (511, 'A-12', 'OC-LENTA')");
  record.Execute();
  holder_guard.Release();
  holder.Commit();

  EXPECT_EQ(copy.get(), "A-12");
}

}  // namespace
}  // namespace tarv::rest
