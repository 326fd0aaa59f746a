// Folios of one series taken at once: writers of this process take turns and each commits its
// own folio; an order holds the series only from its folio to its commit, so an ERP user can take
// a folio meanwhile, and keeps a folio distinct from the ERP user's either way.
#include <future>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/erp_accounts.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/transaction.h"
#include "restserver/writers/sales_document_writer.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

SalesHeader SeriesAHeader(FolioTiming timing) {
  SalesHeader h = testing::OrderHeader();
  h.folio_timing = timing;
  return h;
}

// An ERP user on a connection of its own who takes the next folio of series A for a document of
// its own, as the ERP does: the counter row is advanced and held until the commit.
class ErpUser {
 public:
  ErpUser(const fixture::TestCompany& company, fb::TransactionOptions options)
      : connection_(company.CompanyAs(fixture::kErpAdmin)), transaction_(connection_, options) {
    transaction_.Start();
  }

  // Advances the counter and writes the document; its folio. Throws fb::Error.
  std::string TakeFolio() {
    fb::Statement advance(
        transaction_,
        "UPDATE FOLIOS_VENTAS SET CONSECUTIVO = CONSECUTIVO + 1 WHERE FOLIO_VENTAS_ID = 1 "
        "RETURNING CONSECUTIVO");
    advance.Execute();
    const std::string folio = FolioText("A", advance.GetInt("CONSECUTIVO") - 1);
    fb::Statement document(transaction_,
                           "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) "
                           "VALUES (9001, 'P', :FOLIO, 2)");
    document.SetText("FOLIO", folio);
    document.Execute();
    return folio;
  }
  void Commit() { transaction_.Commit(); }

 private:
  fb::Attachment connection_;
  fb::Transaction transaction_;
};

class FolioConcurrencyTest : public testing::CompanyTest {
 protected:
  std::string CommittedFolios() {
    return Committed(
        "SELECT LIST(FOLIO, ' ') AS V FROM (SELECT FOLIO FROM DOCTOS_VE "
        "WHERE FOLIO STARTING WITH 'A000' ORDER BY FOLIO)");
  }
};

TEST_F(FolioConcurrencyTest, WritersOfThisProcessTakeTurnsOnOneSeries) {
  constexpr int kWriters = 8;
  std::vector<std::string> folios(kWriters);
  std::vector<std::string> errors(kWriters);
  std::latch start(kWriters);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      fb::Attachment connection(company_.CompanyAsSysdba());
      fb::Transaction transaction(connection);
      // Quotes take the folio with the header and hold the series to the commit.
      SalesDocumentWriter writer(transaction, clock_);
      start.arrive_and_wait();
      transaction.Start();
      const Result<NewHeader> header = writer.NuevoPedido(SeriesAHeader(FolioTiming::kAtHeader));
      if (header.ok()) {
        folios[i] = header->folio;
        transaction.Commit();
      } else {
        errors[i] = header.status().message();
        transaction.Rollback();
      }
      writer.ReleaseFolioTurn();
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> distinct(folios.begin(), folios.end());
  std::set<std::string> expected;
  for (int number = 15; number < 15 + kWriters; ++number) expected.insert(FolioText("A", number));
  EXPECT_EQ(distinct, expected);
  EXPECT_EQ(errors, std::vector<std::string>(kWriters, ""));
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "23");
}

TEST_F(FolioConcurrencyTest, AnErpUserTakesAFolioWhileAnOrderIsBeingWritten) {
  SalesDocumentWriter writer(tx_, clock_);
  const Result<NewHeader> header = writer.NuevoPedido(SeriesAHeader(FolioTiming::kBeforeCommit));
  ASSERT_TRUE(header.ok()) << header.status().message();

  // The order holds nothing of the series yet: a user who will not wait takes a folio at once.
  ErpUser user(company_, fb::TransactionOptions{.wait = false});
  EXPECT_EQ(user.TakeFolio(), "A00000015");
  user.Commit();

  EXPECT_EQ(writer.TakeFolio().value_or(""), "A00000016");
  tx_.Commit();
  writer.ReleaseFolioTurn();
  EXPECT_EQ(CommittedFolios(), "A00000015 A00000016");
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "17");
}

TEST_F(FolioConcurrencyTest, AnOrderWaitsForAnErpUserWhoHoldsTheSeries) {
  SalesDocumentWriter writer(tx_, clock_);
  const Result<NewHeader> header = writer.NuevoPedido(SeriesAHeader(FolioTiming::kBeforeCommit));
  ASSERT_TRUE(header.ok()) << header.status().message();

  ErpUser user(company_, fb::TransactionOptions{});
  EXPECT_EQ(user.TakeFolio(), "A00000015");
  std::future<Result<std::string>> taken =
      std::async(std::launch::async, [&] { return writer.TakeFolio(); });
  EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the order did not wait for the user's commit";
  user.Commit();

  const Result<std::string> folio = taken.get();
  EXPECT_EQ(folio.value_or(""), "A00000016") << folio.status().message();
  tx_.Commit();
  writer.ReleaseFolioTurn();
  EXPECT_EQ(CommittedFolios(), "A00000015 A00000016");
}

}  // namespace
}  // namespace tarv::rest
