// Eight connections take folios of one series at once: every committed
// document has its own folio, the counter moves by the number of commits, and
// a document that loses the race is told the network is busy.
#include <iostream>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "restserver/writers/sales_document_writer.h"
#include "restserver/writers/write_failure.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

// What one writer saw: its folio when it committed, and the errors of the
// attempts it lost.
struct Outcome {
  std::string folio;
  std::vector<std::string> errors;
  bool committed = false;
};

// A writer that loses tries again, at most this many times in all.
constexpr int kAttempts = 8;

class FolioConcurrencyTest : public testing::CompanyTest {};

TEST_F(FolioConcurrencyTest, EightWritersOnOneSeries) {
  constexpr int kWriters = 8;
  std::vector<Outcome> outcomes(kWriters);
  std::latch start(kWriters);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      fb::Attachment connection(company_.CompanyAsSysdba());
      fb::Transaction transaction(connection);
      SalesHeader h;
      h.clave_cliente = "C-0002";
      h.serie = "A";
      h.tipo_docto = "P";
      h.usuario_creador = "TARV_VENTAS";
      h.cliente_id = 2;
      h.almacen_id = 1;
      h.moneda_id = 1;
      h.cond_pago_id = 2;
      Outcome& outcome = outcomes[i];
      start.arrive_and_wait();
      for (int attempt = 0; attempt < kAttempts && !outcome.committed; ++attempt) {
        transaction.Start();
        std::string error;
        if (SalesDocumentWriter(transaction, clock_).NuevoPedido(h, error, outcome.folio) > 0) {
          transaction.Commit();
          outcome.committed = true;
        } else {
          transaction.Rollback();
          outcome.errors.push_back(error);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> folios;
  int commits = 0;
  int losses = 0;
  for (const Outcome& outcome : outcomes) {
    if (outcome.committed) {
      ++commits;
      EXPECT_TRUE(folios.insert(outcome.folio).second) << "folio taken twice: " << outcome.folio;
    }
    for (const std::string& error : outcome.errors) EXPECT_EQ(error, kBusyNetworkMessage);
    losses += static_cast<int>(outcome.errors.size());
  }
  EXPECT_GE(commits, 1);
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"), std::to_string(15 + commits));
  EXPECT_EQ(Committed("SELECT COUNT(DISTINCT FOLIO) AS V FROM DOCTOS_VE WHERE FOLIO STARTING WITH 'A000'"),
            std::to_string(commits));
  std::cout << commits << " of " << kWriters << " writers committed; " << losses << " attempts lost the race\n";
}

}  // namespace
}  // namespace tarv::rest
