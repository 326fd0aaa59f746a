/*
 * Drives PurchaseCycle against the simulated platform and the company database from CycleTest. A
 * row in QXTARV_DOCTOS_CM queues a purchase, and each Run posts the queued purchases to
 * ActualizarUltimaFechaCompra. The tests check the posts the simulator recorded and the log rows.
 * A purchase stays queued after a 503 answer, a transport failure or a failed delete, so a later
 * Run sends it again.
 */
#include "service/cycles/purchase_cycle.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "tests/service/cycles/cycle_fixture.h"

namespace tarv::service::cycles {
namespace {

using sorvel::MethodScript;
using PurchaseCycleTest = CycleTest;

TEST_F(PurchaseCycleTest, PurchaseStaysUntilTheTwoHundredAndKeepsItsAmpersandPercent) {
  // The ampersand must reach the XML as &amp; while the percent sign passes unchanged, as the
  // check on the second post shows.
  service_.company().ExecuteSql(
      "UPDATE ARTICULOS SET NOMBRE = 'Martillo &% fino' WHERE ARTICULO_ID = 1");
  service_.company().ExecuteSql("INSERT INTO QXTARV_DOCTOS_CM (DOCTO_CM_ID) VALUES (701)");
  PurchaseCycle cycle(database_, *platform_, tools_->general_failures);
  // Only the first post gets the 503. The next post gets the simulator's usual answer, which the
  // cycle logs as a successful send.
  ReplyInTurn("ActualizarUltimaFechaCompra", {MethodScript::Answer(503, "Ocupado")});

  // Each Run gets a token from a fresh stop_source that is never asked to stop, so the cycle
  // always runs to its end.
  cycle.Run(std::stop_source().get_token());
  cycle.Run(std::stop_source().get_token());

  const auto posts = Posts("ActualizarUltimaFechaCompra");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[1].xml.find("Martillo &amp;% fino"), std::string::npos) << posts[1].xml;
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{
                "Error en conexión, envío de compra folio:CM-0001.Respuesta:503, Ocupado",
                "La compra se envió correctamente folio: CM-0001",
            }));
  // A third Run posts nothing, because the accepted post removed the purchase from the queue.
  cycle.Run(std::stop_source().get_token());
  EXPECT_EQ(Posts("ActualizarUltimaFechaCompra").size(), 2u);
}

TEST_F(PurchaseCycleTest, TransportFailureLogsTheGeneralErrorAndKeepsThePurchase) {
  service_.company().ExecuteSql("INSERT INTO QXTARV_DOCTOS_CM (DOCTO_CM_ID) VALUES (701)");
  // A transport failure is logged as the general error, not as a per-folio connection error, and
  // the row stays queued.
  sim_->Script("ActualizarUltimaFechaCompra", TransportFailure());
  PurchaseCycle(database_, *platform_, tools_->general_failures)
      .Run(std::stop_source().get_token());
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("Error general, envió de compras.\n", 0), 0u) << logs[0];

  // An empty script brings back the default answer. The next Run sends the purchase and adds two
  // rows: the success, and a recovery row that counts one failed attempt.
  sim_->Script("ActualizarUltimaFechaCompra", MethodScript{});
  PurchaseCycle(database_, *platform_, tools_->general_failures)
      .Run(std::stop_source().get_token());
  const auto later = LogTexts();
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[1], "La compra se envió correctamente folio: CM-0001");
  EXPECT_EQ(later[2], "Funciona de nuevo tras 1 intento fallido: Error general, envió de compras.");
}

TEST_F(PurchaseCycleTest, FailedRemovalIsLoggedWithTheDatabasesMessageAndThePurchaseSentAgain) {
  // A trigger that raises E_SIN_BORRADO makes every delete from the queue table fail, so the post
  // succeeds but its row cannot be removed.
  service_.company().ExecuteSql("CREATE EXCEPTION E_SIN_BORRADO 'borrado bloqueado'");
  service_.company().ExecuteSql(
      "CREATE TRIGGER T_SIN_BORRADO FOR QXTARV_DOCTOS_CM BEFORE DELETE AS BEGIN EXCEPTION "
      "E_SIN_BORRADO; END");
  service_.company().ExecuteSql("INSERT INTO QXTARV_DOCTOS_CM (DOCTO_CM_ID) VALUES (701)");
  PurchaseCycle cycle(database_, *platform_, tools_->general_failures);
  cycle.Run(std::stop_source().get_token());
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "La compra se envió correctamente folio: CM-0001");
  EXPECT_EQ(logs[1].rfind("No se pudo eliminar de la cola la compra enviada folio: CM-0001; se "
                          "enviará de nuevo.Error:",
                          0),
            0u)
      << logs[1];
  // The database's exception text is carried into the log row.
  EXPECT_NE(logs[1].find("borrado bloqueado"), std::string::npos) << logs[1];

  service_.company().ExecuteSql("DROP TRIGGER T_SIN_BORRADO");
  // With the trigger dropped, this Run posts again and deletes the row, and the next finds the
  // queue empty: two posts and one more log row in all.
  cycle.Run(std::stop_source().get_token());
  cycle.Run(std::stop_source().get_token());
  EXPECT_EQ(Posts("ActualizarUltimaFechaCompra").size(), 2u);
  EXPECT_EQ(LogTexts().size(), 3u);
}

}  // namespace
}  // namespace tarv::service::cycles
