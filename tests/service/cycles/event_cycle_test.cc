/*
 * Runs the event cycles end to end against the test company and the simulated platform. It checks
 * which posts go out, the exact Spanish log rows, and which events stay pending. Replies are
 * scripted per method, either fixed through sim_->Script or in turn through ReplyInTurn. Hooks run
 * while a post is being answered to change preferences, cut the line, request a stop or save ERP
 * changes mid-post. LoggedBody rebuilds a posted body with its key emptied, so rows that quote the
 * body can be compared exactly.
 */
#include "service/cycles/event_cycle.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/log_row_text.h"
#include "fixtures/sorvel/line_relay.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "service/cycles/cycle_members.h"
#include "service/cycles/event_claims.h"
#include "service/send_cycles.h"
#include "service/service_tick.h"
#include "service/status_file.h"
#include "tests/service/cycles/cycle_fixture.h"

namespace tarv::service::cycles {
namespace {

using sorvel::MethodScript;

// The body as a log row may show it: the posted body with an empty access key.
std::string LoggedBody(const sorvel::RecordedRequest& request) {
  // Works on a copy of the recorded body, so the request itself is untouched.
  std::string body = request.raw_body;
  const std::string key = std::string("\"accesskey\":\"") + kKey + "\"";
  const auto at = body.find(key);
  EXPECT_NE(at, std::string::npos) << body;
  // Only the first exact "accesskey":"<key>" pair is blanked. If the body lacks it, the
  // expectation fails and the body comes back unchanged.
  if (at != std::string::npos) body.replace(at, key.size(), "\"accesskey\":\"\"");
  return body;
}

using EventCycleTest = CycleTest;

TEST_F(EventCycleTest, MixedRepliesRemoveKeepAndStopAsTheyMust) {
  for (const int id : {2, 3, 101, 102, 103, 104}) Queue("CLIENTES", id);
  // The first post is accepted. The second gets a 200 whose text is not OK. The third gets a 404.
  // The fourth is held past the time limit. That transport failure ends the cycle, so events 103
  // and 104 are never posted, and six queued events give four posts.
  ReplyInTurn("Clientes", {MethodScript::Answer(200, "OK"), MethodScript::Answer(200, "Rechazado"),
                           MethodScript::Answer(404, "No encontrado"), TransportFailure()});
  RunCycle(kBuscarClientes);

  const auto posts = Posts("Clientes");
  ASSERT_EQ(posts.size(), 4u);
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs[0], "El cliente Ferretería El Águila se envió correctamente.");
  // A 200 whose text is not OK is logged as a rejection, with "json" and the posted body, key
  // blanked, appended to the reply text.
  EXPECT_EQ(logs[1],
            "Error en envió del cliente Construcciones \"La Roca\".Respuesta:200, Rechazadojson" +
                LoggedBody(posts[1]));
  // A 404 is a connection error for this element alone; the cycle goes on to the next post.
  EXPECT_EQ(
      logs[2],
      "Error en conexión, envió del cliente Cliente mayorista 101.Respuesta:404, No encontrado");
  // Only the opening of the general error is fixed. The transport detail after the newline varies,
  // so rfind at position 0 checks it as a prefix.
  EXPECT_EQ(logs[3].rfind("Error general, envió de clientes.\n", 0), 0u) << logs[3];
  // Both 200s removed their events; the 404, the failed post and the events after it wait, in
  // order.
  EXPECT_EQ(Pending("CLIENTES"), (std::vector<int>{101, 102, 103, 104}));
  EXPECT_EQ(EventCount("CLIENTES", 2), 0);
  EXPECT_EQ(EventCount("CLIENTES", 3), 0);
}

// The address and the key of a post are those the database holds at the moment of the post, though
// the documents are read ahead: a key and an address changed between two posts of one cycle go with
// the next.
TEST_F(EventCycleTest, TheAddressAndTheKeyOfEachPostAreReadJustBeforeIt) {
  for (const int id : {2, 3, 101}) Queue("CLIENTES", id);
  // A second simulator with its own certificate from the same authority, so the client trusts it
  // too.
  sorvel::SorvelSim moved(
      authority_.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  moved.Start();
  const std::string new_key = "clave-nueva-3391";
  std::atomic<bool> changed = false;
  // exchange returns the previous value, so the hook acts on the first post only. It switches the
  // key and the address after the documents were already read ahead. The other two posts must then
  // reach the moved simulator carrying the new key.
  sim_->Script("Clientes", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                 if (changed.exchange(true)) return;
                 service_.SetPrefer("Key", new_key);
                 service_.SetPrefer("UrlWebservice", moved.base_url());
               }));
  RunCycle(kBuscarClientes);

  const auto first = Posts("Clientes");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].accesskey, kKey);
  const auto later = moved.Requests();
  ASSERT_EQ(later.size(), 2u);
  for (const auto& post : later) EXPECT_EQ(post.accesskey, new_key);
  EXPECT_TRUE(Pending("CLIENTES").empty());
}

// A reply that echoes the access key is logged with the key blanked out, in whatever row it lands.
TEST_F(EventCycleTest, AReplyThatEchoesTheKeyIsLoggedWithoutIt) {
  Queue("CLIENTES", 2);
  Queue("CLIENTES", 3);
  // In the 401 row the key is removed and the text before it stays. The 200 rejection row removes
  // it from the reply as well, while its appended body takes the LoggedBody form.
  ReplyInTurn("Clientes", {MethodScript::Answer(401, std::string("clave invalida: ") + kKey),
                           MethodScript::Answer(200, std::string("rechazado: ") + kKey)});
  RunCycle(kBuscarClientes);
  const auto posts = Posts("Clientes");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(
      LogTexts(),
      (std::vector<std::string>{
          "Error en conexión, envió del cliente Ferretería El Águila.Respuesta:401, clave invalida: ",
          "Error en envió del cliente Construcciones \"La Roca\".Respuesta:200, rechazado: json" +
              LoggedBody(posts[1]),
      }));
}

// The same general error run after run is logged once; the first run that ends well says so.
TEST_F(EventCycleTest, AGeneralErrorThatRepeatsIsLoggedOnceAndItsEndSaysSo) {
  Queue("CLIENTES", 2);
  // Every post times out. Each run waits out kPostTimeLimit, two seconds, before the post fails,
  // so the three runs take several seconds.
  sim_->Script("Clientes", TransportFailure());
  for (int run = 0; run < 3; ++run) RunCycle(kBuscarClientes);
  auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("Error general, envió de clientes.\n", 0), 0u) << logs[0];

  // The default script answers normally again, so the fourth run succeeds.
  sim_->Script("Clientes", MethodScript{});
  RunCycle(kBuscarClientes);
  logs = LogTexts();
  // The success row and the recovery row follow the single error row. The recovery counts 3 failed
  // attempts, one for each earlier run.
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[1], "El cliente Ferretería El Águila se envió correctamente.");
  EXPECT_EQ(logs[2],
            "Funciona de nuevo tras 3 intentos fallidos: Error general, envió de clientes.");
}

// The company database's size: its pages as the server counts them.
long long DatabaseBytes(const fixture::TestCompany& company) {
  // The size is the page count times the page size, read from MON$DATABASE through a separate
  // SYSDBA attachment.
  fb::Attachment erp(company.CompanyAsSysdba());
  fb::Transaction read(erp);
  read.Start();
  fb::Statement size(read, "SELECT MON$PAGES * MON$PAGE_SIZE AS BYTES FROM MON$DATABASE");
  size.Open();
  size.Fetch();
  return size.GetInt("BYTES");
}

TEST_F(EventCycleTest, AHundredErrorPagesAreStoredCutAndGrowTheDatabaseByLessThanTenMegabytes) {
  // Pages just under the largest reply the client takes.
  const std::string page =
      "<html>Servicio no disponible" + std::string(1000 * 1000, '.') + "</html>";
  // Queues ids 101 to 200, one hundred events, in a single block on the server.
  service_.company().ExecuteSql(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 200) DO BEGIN "
      "EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('CLIENTES', 'A', :I); I = I + 1; END END");
  sim_->Script("Clientes", MethodScript::Answer(503, page));
  const long long before = DatabaseBytes(service_.company());
  RunCycle(kBuscarClientes);
  const long long grown = DatabaseBytes(service_.company()) - before;
  // Stores the measured growth in the test's output so it can be followed across runs.
  RecordProperty("database_growth_bytes", std::to_string(grown));

  // A 503 fails only its own element, so the cycle posts all hundred.
  ASSERT_EQ(Posts("Clientes").size(), 100u);
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 100u);
  const std::string lead =
      "Error en conexión, envió del cliente Cliente mayorista 101.Respuesta:503, <html>Servicio";
  EXPECT_EQ(logs[0].rfind(lead, 0), 0u) << logs[0].substr(0, 200);
  for (const std::string& row : logs) {
    // Every row is cut to kLogRowTextLimit and carries the cut marker, since each stored page is
    // far longer than a row allows.
    EXPECT_LE(row.size(), kLogRowTextLimit);
    EXPECT_NE(row.find("...[texto recortado: "), std::string::npos);
  }
  // 10LL << 20 is 10485760 bytes.
  EXPECT_LT(grown, 10LL << 20);
  // None of the failed posts removes its event.
  EXPECT_EQ(Pending("CLIENTES").size(), 100u);
}

TEST_F(EventCycleTest, AReplyPastTheLimitFailsThePostWithASpanishLineAndKeepsTheEvent) {
  Queue("CLIENTES", 2);
  // 10 << 20 is 10485760 bytes, ten times the 1048576-byte limit the row names. The client
  // discards the reply, the post ends as a general error, and the event stays.
  sim_->Script("Clientes", MethodScript::Answer(503, std::string(10 << 20, 'e')));
  RunCycle(kBuscarClientes);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{
                            "Error general, envió de clientes.\nLa respuesta de la plataforma es "
                            "demasiado grande; se descartó: más de 1048576 bytes"});
  EXPECT_EQ(Pending("CLIENTES"), std::vector<int>{2});
}

TEST_F(EventCycleTest, ALineThatDropsWhileThePlatformAnswersLogsTheLostConnectionAndKeepsTheEvent) {
  sorvel::LineRelay line(sim_->port(), {});
  // Posts go through the relay, so cutting it drops the line between the client and the simulator.
  service_.SetPrefer("UrlWebservice", line.base_url());
  Queue("CLIENTES", 2);
  // The hook cuts the line while the platform is answering and then holds the reply for 300 ms.
  // The client sees a lost connection instead of an answer.
  sim_->Script("Clientes", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                 line.CutNow();
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
               }));
  RunCycle(kBuscarClientes);
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(
      logs[0].rfind("Error general, envió de clientes.\nLa conexión de internet se perdió: ", 0),
      0u)
      << logs[0];
  EXPECT_EQ(Pending("CLIENTES"), std::vector<int>{2});
}

TEST_F(EventCycleTest, AStopDuringAPostWritesNoRowAndKeepsTheEvent) {
  for (const int id : {2, 3}) Queue("CLIENTES", id);
  // This test builds its own client tied to this stop source, reusing the ca.pem that SetUp wrote,
  // so a stop can reach a post in flight.
  std::stop_source stop;
  https::ClientSettings settings;
  settings.extra_ca_file = (service_.program_folder() / "ca.pem").string();
  https::CurlHttpsClient stoppable(settings, stop.get_token());
  PlatformClient platform(stoppable, database_);
  // Asks for the stop during the first post and holds the reply for 1.5 s. The post is abandoned,
  // no row is written, the second event is never posted, and both stay pending.
  sim_->Script("Clientes", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                 stop.request_stop();
                 std::this_thread::sleep_for(std::chrono::milliseconds(1500));
               }));
  // The same token goes to the cycle, so it stops between posts as well.
  EventCycle(kBuscarClientes, database_, *tools_, platform).Run(stop.get_token());
  EXPECT_EQ(Posts("Clientes").size(), 1u);
  EXPECT_TRUE(LogTexts().empty());
  EXPECT_EQ(Pending("CLIENTES"), (std::vector<int>{2, 3}));
}

TEST_F(EventCycleTest, HundredOldestOnTheFirstTickTheRestOnTheNext) {
  service_.company().ExecuteSql(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 250) DO BEGIN "
      "EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('CLIENTES', 'A', :I); I = I + 1; END END");
  StatusFile status(files_, service_.program_folder().string());
  // The tick runs every send cycle in the order SendCyclesInOrder gives, over the same status file
  // folder as the program.
  ServiceTick tick(database_, status, *platform_, SendCyclesInOrder(database_, *platform_));

  EXPECT_TRUE(tick.Run(std::stop_source().get_token()).ok());
  auto posts = Posts("Clientes");
  // 150 events are queued, but the first tick posts 100: ids 101 to 200, oldest first.
  ASSERT_EQ(posts.size(), 100u);
  // Read ahead on several connections, posted and logged in the events' order all the same.
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 100u);
  // Posts and rows pair up by index: post i names customer 101+i, and so does row i.
  for (int i = 0; i < 100; ++i) {
    const std::string name = "Cliente mayorista " + std::to_string(101 + i);
    EXPECT_NE(posts[i].xml.find("<Nombre>" + name + "</Nombre>"), std::string::npos) << i;
    EXPECT_EQ(logs[i], "El cliente " + name + " se envió correctamente.");
  }
  EXPECT_EQ(Pending("CLIENTES").size(), 50u);
  // After ids 101 to 200, the oldest event left is 201.
  EXPECT_EQ(Pending("CLIENTES").front(), 201);

  // The second tick sends the remaining 50, for 150 posts in all, the last being customer 250.
  EXPECT_TRUE(tick.Run(std::stop_source().get_token()).ok());
  posts = Posts("Clientes");
  ASSERT_EQ(posts.size(), 150u);
  EXPECT_NE(posts.back().xml.find("Cliente mayorista 250"), std::string::npos);
  EXPECT_TRUE(Pending("CLIENTES").empty());
}

// A document that cannot be built holds back no other change of its kind: the others go out, its
// event waits to be tried again on the next tick, and its error is written when it first fails, not
// again by the kits pass nor by the ticks of the next hour. Once mended, it goes out.
TEST_F(EventCycleTest, ADocumentThatCannotBeBuiltHoldsBackNoOtherAndIsLoggedOnce) {
  // Article 5's stored picture is not a JPEG.
  for (const int id : {1, 2, 5, 3, 4}) Queue("ARTICULOS", id);
  // The articles pass, then the kits pass, as one tick runs them.
  RunCycle(kBuscarArticulos);
  RunCycle(kBuscarArticulosKits);

  // Five queued articles give four posts, because article 5's document is never built.
  EXPECT_EQ(Posts("Productos").size(), 4u);
  const std::vector<std::string> first_tick = {
      "El artículo Martillo de uña 16 oz se envió correctamente.",
      "El artículo Desarmador plano 1/4 se envió correctamente.",
      "Error al crear xml del artículo Foco LED 9 W.Error:La imagen del artículo 5 no es una imagen JPEG.",
      "El artículo Cinta métrica 5 m se envió correctamente.",
      "El artículo Juego de brocas se envió correctamente.",
  };
  EXPECT_EQ(LogTexts(), first_tick);
  // Only article 5 stays. Its place in the queue did not stop 3 and 4, which were queued after it.
  EXPECT_EQ(Pending("ARTICULOS"), std::vector<int>{5});

  RunCycle(kBuscarArticulos);
  RunCycle(kBuscarArticulosKits);
  EXPECT_EQ(LogTexts(), first_tick);
  EXPECT_EQ(Pending("ARTICULOS"), std::vector<int>{5});

  // Deleting its pictures mends article 5, so the next articles pass can build and send it.
  service_.company().ExecuteSql("DELETE FROM IMAGENES_ARTICULOS WHERE ARTICULO_ID = 5");
  RunCycle(kBuscarArticulos);
  EXPECT_EQ(LogTexts().back(), "El artículo Foco LED 9 W se envió correctamente.");
  EXPECT_TRUE(Pending("ARTICULOS").empty());
}

// Nor does it take a place among the posts a run may make: with room for one post, the run claims
// another event in its stead.
TEST_F(EventCycleTest, ADocumentThatCannotBeBuiltLeavesItsPlaceAmongTheLimitToAnother) {
  CycleMember one_a_run = kBuscarArticulos;
  // A copy of the member with room for a single post in one run.
  one_a_run.limit = 1;
  for (const int id : {5, 1, 2}) Queue("ARTICULOS", id);
  RunCycle(one_a_run);

  ASSERT_EQ(Posts("Productos").size(), 1u);
  EXPECT_NE(Posts("Productos")[0].xml.find("Martillo"), std::string::npos);
  // Article 5 failed to build, so article 1 took the one place. Article 5 stays ahead of 2, which
  // waits for a later run.
  EXPECT_EQ(Pending("ARTICULOS"), (std::vector<int>{5, 2}));
}

TEST_F(EventCycleTest, KitsPassSendsAgainWhatTheArticlesPassCouldNotDeliver) {
  Queue("ARTICULOS", 2);  // not a kit
  Queue("ARTICULOS", 4);  // a kit
  // Both posts of the articles pass get 503. The kits pass then posts again, and with the queue
  // empty it gets the default answer: two failures and two successes, four posts in all.
  ReplyInTurn("Productos",
              {MethodScript::Answer(503, "Ocupado"), MethodScript::Answer(503, "Ocupado")});
  RunCycle(kBuscarArticulos);
  RunCycle(kBuscarArticulosKits);

  EXPECT_EQ(Posts("Productos").size(), 4u);
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{
                "Error en conexión, envió del artículo Desarmador plano 1/4.Respuesta:503, Ocupado",
                "Error en conexión, envió del artículo Juego de brocas.Respuesta:503, Ocupado",
                "El artículo  se envió correctamente.",
                "El artículo Juego de brocas se envió correctamente.",
            }));
  EXPECT_TRUE(Pending("ARTICULOS").empty());
}

TEST_F(EventCycleTest, CounterSaleWithoutShippingLineIsDroppedSilently) {
  Queue("VENTAS-MOSTRADOR", 603);  // no "ENVIOS" line
  Queue("VENTAS-MOSTRADOR", 601);
  RunCycle(kBuscarVentasMostrador);

  const auto posts = Posts("VentasMostrador");
  ASSERT_EQ(posts.size(), 1u);
  // Only 601 is posted, and its document carries its shipping line.
  EXPECT_NE(posts[0].xml.find("ENVIO-07"), std::string::npos);
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"La venta mostrador se envió correctamente folio:V-0001"});
  EXPECT_TRUE(Pending("VENTAS-MOSTRADOR").empty());
  // 603's event is removed without a post or a row.
  EXPECT_EQ(EventCount("VENTAS-MOSTRADOR", 603), 0);
}

TEST_F(EventCycleTest, AcceptedRowsNameTheElementAsEachMemberDoes) {
  struct Case {
    const CycleMember& member;
    int element_id;
    std::string row;
  };
  const Case cases[] = {
      {kBuscarPreciosArt, 1, "El precio artículo id 1 se envió correctamente."},
      {kBuscarExiConArt, 1, "La existencia consolidada del artículo id 1 se envió correctamente."},
      {kBuscarArticulosKits, 6, "El artículo Kit de herramientas básico se envió correctamente."},
      {kBuscarAlmacenes, 1, "El almacén Almacén General se envió correctamente."},
  };
  for (const auto& c : cases) {
    // Each case queues, runs and checks its own member. LogTexts returns every row so far, so the
    // case's row is the last one.
    Queue(c.member.kind, c.element_id);
    RunCycle(c.member);
    EXPECT_EQ(Posts(c.member.metodo).size(), 1u) << c.member.name;
    EXPECT_EQ(LogTexts().back(), c.row) << c.member.name;
    EXPECT_TRUE(Pending(c.member.kind).empty()) << c.member.name;
  }
}

TEST_F(EventCycleTest, BuilderErrorOfAFolioMemberNamesTheFolio) {
  // Dropping the column makes the builder's read fail. The row must name the folio and carry the
  // database's error, which mentions the column.
  service_.company().ExecuteSql("ALTER TABLE DOCTOS_PV DROP DESCRIPCION");
  Queue("VENTAS-MOSTRADOR", 601);
  RunCycle(kBuscarVentasMostrador);
  const auto logs = LogTexts();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("Error al crear xml de la venta mostrador, folio:V-0001 .Error:", 0), 0u)
      << logs[0];
  EXPECT_NE(logs[0].find("DESCRIPCION"), std::string::npos) << logs[0];
  EXPECT_TRUE(Posts("VentasMostrador").empty());
  // The event stays for the next tick, and no post is made.
  EXPECT_EQ(Pending("VENTAS-MOSTRADOR"), std::vector<int>{601});
}

TEST_F(EventCycleTest, OrdersAndQuotesLogTheBodyBeforeTheOutcome) {
  struct Case {
    const CycleMember& member;
    int element_id;
    std::string outcome;
  };
  const Case cases[] = {
      {kBuscarPedidos, 511, "El pedido se envió correctamente folio:A-12"},
      {kBuscarCotizaciones, 501, "La cotización se envió correctamente folio:COT-0001"},
  };
  std::vector<std::string> expected;
  // LogTexts returns all rows so far, so the expected list grows over the cases: each adds its
  // body row and then its outcome row.
  for (const auto& c : cases) {
    Queue(c.member.kind, c.element_id);
    RunCycle(c.member);
    const auto posts = Posts(c.member.metodo);
    ASSERT_EQ(posts.size(), 1u) << c.member.name;
    expected.push_back(LoggedBody(posts[0]));
    expected.push_back(c.outcome);
    EXPECT_EQ(LogTexts(), expected) << c.member.name;
    EXPECT_TRUE(Pending(c.member.kind).empty()) << c.member.name;
  }
}

// The quote's text is written by hand: what a user typed arrives as typed, "&%" included, wherever
// it stands; a value that holds "&amp;%" itself loses it, as the documents the post sends do.
TEST_F(EventCycleTest, QuoteTextsArriveAsTypedAmpersandPercentIncluded) {
  // Puts "&%" in the header description, a detail note and a free field of quote 501, and "&amp;%"
  // in the seller's name.
  service_.company().ExecuteSql(
      "UPDATE DOCTOS_VE SET DESCRIPCION = 'Tornillos &% tuercas' WHERE DOCTO_VE_ID = 501");
  service_.company().ExecuteSql(
      "UPDATE DOCTOS_VE_DET SET NOTAS = 'A &% B' WHERE DOCTO_VE_DET_ID = 5011");
  service_.company().ExecuteSql(
      "UPDATE LIBRES_COT_VE SET PROYECTO = 'Obra &% casa' WHERE DOCTO_VE_ID = 501");
  service_.company().ExecuteSql(
      "UPDATE VENDEDORES SET NOMBRE = 'Luis &amp;% Ana' WHERE VENDEDOR_ID = 1");
  Queue("COTIZACIONES", 501);
  RunCycle(kBuscarCotizaciones);

  const auto posts = Posts("Cotizaciones");
  ASSERT_EQ(posts.size(), 1u);
  pugi::xml_document quote;
  // Parses the posted XML with pugixml; if parsing fails, the body is shown.
  ASSERT_TRUE(quote.load_string(posts[0].xml.c_str())) << posts[0].xml;
  const pugi::xml_node cotizacion = quote.child("Cotizaciones").child("Cotizacion");
  EXPECT_STREQ(cotizacion.child("Encabezado").child_value("Descripcion"), "Tornillos &% tuercas");
  EXPECT_STREQ(cotizacion.child("Detalles").child("Detalle").child_value("Notas"), "A &% B");
  // The two spaces are what is left of "Luis &amp;% Ana" once the sequence is gone.
  EXPECT_STREQ(cotizacion.child("Encabezado").child_value("Vendedor"), "Luis  Ana");
  bool project_seen = false;
  // The project travels as one Campo among several, so any Campo whose Valor matches counts.
  for (const pugi::xml_node campo : cotizacion.child("Campos").children("Campo")) {
    if (std::string(campo.child_value("Valor")) != "Obra &% casa") continue;
    project_seen = true;
  }
  EXPECT_TRUE(project_seen) << posts[0].xml;
  // The body row before the post shows the body as posted.
  EXPECT_EQ(LogTexts().front(), LoggedBody(posts[0]));
}

TEST_F(EventCycleTest, RejectedRowsShowTheBodyWithoutTheKeyWhereTheMemberSaysSo) {
  struct Case {
    const CycleMember& member;
    int element_id;
    std::string lead;
    bool shows_body;
  };
  const Case cases[] = {
      {kBuscarPreciosArt, 1, "Error en envió de precio artículo id 1.Respuesta:200, Error", true},
      {kBuscarExiConArt, 2,
       "Error en envió de existencia consolidada del artículo id 2.Respuesta:200, Error", true},
      {kBuscarArticulos, 3, "Error en envió del artículo Cinta métrica 5 m.Respuesta:200, Error",
       false},
  };
  for (const auto& c : cases) {
    sim_->Script(std::string(c.member.metodo), MethodScript::Answer(200, "Error"));
    Queue(c.member.kind, c.element_id);
    RunCycle(c.member);
    const auto posts = Posts(c.member.metodo);
    ASSERT_EQ(posts.size(), 1u) << c.member.name;
    const std::string expected = c.shows_body ? c.lead + "json" + LoggedBody(posts[0]) : c.lead;
    EXPECT_EQ(LogTexts().back(), expected) << c.member.name;
    EXPECT_TRUE(Pending(c.member.kind).empty()) << c.member.name;
  }
}

TEST_F(EventCycleTest, ChangeCommittedWhileItsElementIsPostedIsSentOnTheNextRun) {
  service_.SetPrefer("OpcClientes", "O");
  Queue("CLIENTES", 2);
  std::atomic<bool> changed = false;
  // Once, during the first post, an update to customer 2 commits on another connection.
  sim_->Script("Clientes", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                 if (changed.exchange(true)) return;
                 // An ERP user saves the customer while the platform is still answering.
                 service_.company().ExecuteSql(
                     "UPDATE CLIENTES SET NOMBRE = 'Ferreteria Aguila Norte' "
                     "WHERE CLIENTE_ID = 2");
               }));
  RunCycle(kBuscarClientes);
  ASSERT_TRUE(changed);
  // The change came after the document was read, so the event is kept for the next run instead of
  // being removed.
  EXPECT_EQ(Pending("CLIENTES"), std::vector<int>{2});

  RunCycle(kBuscarClientes);
  const auto posts = Posts("Clientes");
  ASSERT_EQ(posts.size(), 2u);
  // The first post carries the old name; only the second carries the saved one.
  EXPECT_EQ(posts[0].xml.find("Ferreteria Aguila Norte"), std::string::npos);
  EXPECT_NE(posts[1].xml.find("Ferreteria Aguila Norte"), std::string::npos);
  EXPECT_TRUE(Pending("CLIENTES").empty());
  EXPECT_EQ(EventCount("CLIENTES", 2), 0);
}

TEST_F(EventCycleTest, ChangeStillUncommittedWhenTheCycleRunsIsSentOnceCommitted) {
  service_.SetPrefer("OpcClientes", "O");
  Queue("CLIENTES", 2);
  Queue("CLIENTES", 3);
  // An ERP user saves customer 2 and has not committed yet: the change merged into the pending
  // event.
  fb::Attachment erp(service_.company().CompanyAsSysdba());
  fb::Transaction user(erp);
  user.Start();
  fb::Statement change(user,
                       "UPDATE CLIENTES SET NOMBRE = 'Ferreteria Aguila Sur' WHERE CLIENTE_ID = 2");
  change.Execute();
  // The first run posts only customer 3, as the next lines check.
  RunCycle(kBuscarClientes);
  // Customer 2 keeps its place; customer 3 went out.
  ASSERT_EQ(Posts("Clientes").size(), 1u);
  EXPECT_NE(Posts("Clientes")[0].xml.find("La Roca"), std::string::npos);
  EXPECT_EQ(Pending("CLIENTES"), std::vector<int>{2});

  // Once committed, the next run posts customer 2 with the new name and leaves the queue empty.
  user.Commit();
  RunCycle(kBuscarClientes);
  const auto posts = Posts("Clientes");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[1].xml.find("Ferreteria Aguila Sur"), std::string::npos);
  EXPECT_TRUE(Pending("CLIENTES").empty());
}

TEST_F(EventCycleTest, NewStockRowStillUncommittedWhenTheCycleRunsIsSentOnceCommitted) {
  Queue("EXISTENCIA_ARTICULOS", 1);
  // An ERP user records a new month of stock for article 1 and has not committed yet: the insert's
  // event merged into the pending one, and the new row is visible to nobody else.
  fb::Attachment erp(service_.company().CompanyAsSysdba());
  fb::Transaction user(erp);
  user.Start();
  fb::Statement insert(
      user,
      "INSERT INTO SALDOS_IN (ARTICULO_ID, ALMACEN_ID, ANO, MES, ENTRADAS_UNIDADES, "
      "SALIDAS_UNIDADES) VALUES (1, 1, 2026, 2, 10, 0)");
  insert.Execute();
  RunCycle(kBuscarExiConArt);
  // Nothing is posted while the insert is uncommitted, and the event keeps its place.
  EXPECT_TRUE(Posts("ActualizarConsolidado").empty());
  EXPECT_EQ(Pending("EXISTENCIA_ARTICULOS"), std::vector<int>{1});

  user.Commit();
  RunCycle(kBuscarExiConArt);
  const auto posts = Posts("ActualizarConsolidado");
  ASSERT_EQ(posts.size(), 1u);
  // After the commit, the posted quantity must be exactly this value.
  EXPECT_NE(posts[0].xml.find("<Cantidad>29.5</Cantidad>"), std::string::npos) << posts[0].xml;
  EXPECT_TRUE(Pending("EXISTENCIA_ARTICULOS").empty());
}

TEST_F(EventCycleTest, ClaimsLeftByAStoppedServiceAreSentAgain) {
  Queue("CLIENTES", 2);
  Queue("CLIENTES", 3);
  // Both were being sent when the service died; customer 3 changed again meanwhile.
  service_.company().ExecuteSql(
      "UPDATE QXTARV_GTT_EVENTOS SET PROCESO_ID = -1 WHERE NOM_TABLA = 'CLIENTES'");
  Queue("CLIENTES", 3);
  RunCycle(kBuscarClientes);

  const auto posts = Posts("Clientes");
  // Each customer is posted once, though customer 3 has two events.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[0].xml.find("guila"), std::string::npos);
  EXPECT_NE(posts[1].xml.find("La Roca"), std::string::npos);
  EXPECT_EQ(EventCount("CLIENTES", 2), 0);
  // Both the claimed and the fresh event for 3 are gone.
  EXPECT_EQ(EventCount("CLIENTES", 3), 0);
}

TEST_F(EventCycleTest, FailedRemovalIsLoggedAndTheElementIsSentAgain) {
  // The exception and the trigger make every delete from the event table fail.
  service_.company().ExecuteSql("CREATE EXCEPTION E_SIN_BORRADO 'borrado bloqueado'");
  service_.company().ExecuteSql(
      "CREATE TRIGGER T_SIN_BORRADO FOR QXTARV_GTT_EVENTOS BEFORE DELETE AS BEGIN EXCEPTION E_SIN_BORRADO; END");
  Queue("CLIENTES", 2);
  RunCycle(kBuscarClientes);
  auto logs = LogTexts();
  // The post succeeded, so the success row is written. The failed removal adds a second row and
  // leaves the event in place.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "El cliente Ferretería El Águila se envió correctamente.");
  EXPECT_EQ(logs[1].rfind(
                "No se pudo eliminar de la cola el evento enviado de CLIENTES id 2; se enviará de "
                "nuevo.Error:",
                0),
            0u)
      << logs[1];
  EXPECT_NE(logs[1].find("borrado bloqueado"), std::string::npos);
  EXPECT_EQ(EventCount("CLIENTES", 2), 1);

  // Without the trigger, the next run posts customer 2 again and the removal goes through.
  service_.company().ExecuteSql("DROP TRIGGER T_SIN_BORRADO");
  RunCycle(kBuscarClientes);
  EXPECT_EQ(Posts("Clientes").size(), 2u);
  EXPECT_EQ(EventCount("CLIENTES", 2), 0);
}

// A removal that an ERP user's transaction stands in the way of fails at once with the database's
// own kind and message, and leaves the event claimed; once that transaction ends, the removal goes
// through.
TEST_F(EventCycleTest, ARemovalBlockedByAnotherTransactionIsBusyAndLeavesTheClaim) {
  Queue("CLIENTES", 2);
  EventClaims claims(database_.attachment());
  // Claims customer 2's event directly, outside any cycle, so the removal can be tried by hand.
  ASSERT_EQ(claims.ClaimOldest("CLIENTES", 0), std::vector<int>{2});
  fb::Attachment erp(service_.company().CompanyAsSysdba());
  fb::Transaction user(erp);
  user.Start();
  // The no-op update locks the event rows in the user's open transaction, which blocks the
  // removal.
  fb::Statement touch(user,
                      "UPDATE QXTARV_GTT_EVENTOS SET TIPO = TIPO WHERE NOM_TABLA = 'CLIENTES'");
  touch.Execute();

  const Status blocked = claims.Remove("CLIENTES", 2);
  EXPECT_EQ(blocked.kind(), Status::Kind::kBusy) << blocked.message();
  EXPECT_NE(blocked.message(), "");
  // The blocked removal left nothing to commit, so the commit still succeeds and the event stays.
  const Status nothing_held = claims.CommitRemovals();
  EXPECT_TRUE(nothing_held.ok()) << nothing_held.message();
  EXPECT_EQ(EventCount("CLIENTES", 2), 1);

  // The rollback releases the lock, so the same removal succeeds and commits.
  user.Rollback();
  const Status removed = claims.Remove("CLIENTES", 2);
  EXPECT_TRUE(removed.ok()) << removed.message();
  const Status committed = claims.CommitRemovals();
  EXPECT_TRUE(committed.ok()) << committed.message();
  EXPECT_EQ(EventCount("CLIENTES", 2), 0);
}

}  // namespace
}  // namespace tarv::service::cycles
