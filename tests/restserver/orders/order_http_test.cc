// The order and quote methods end to end: POSTs on 127.0.0.1 reach the passes
// through the call frame of a company at the product's schema version; replies
// come back in Latin-1, error rows land in QXTARV_LOGS, eight copies of one
// purchase order sent at once make one order, and 32 orders of one series sent
// at once get consecutive folios.
#include <httplib.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "restserver/rest_server.h"
#include "restserver/writers/sales_document_writer.h"
#include "tests/restserver/orders/orders_test_support.h"
#include "tests/restserver/served_company.h"

namespace tarv::rest {
namespace {

using testing::FirstFolio;
using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::NewCustomer;
using testing::Pedidos;

// Given to the served company and sent as the second element of "_parameters" in every POST.
constexpr char kKey[] = "clave-de-prueba";

class OrderHttpTest : public ::testing::Test {
 protected:
  // served_ is declared before server_, so it is constructed first and its HostOptions() exist
  // when the server is built. clock_ sits between them for the same reason.
  OrderHttpTest() : served_(kKey), server_(served_.HostOptions(), clock_) {}

  // ASSERT in SetUp stops the test if the server does not report kListening, so no POST is
  // attempted against a server that is not listening.
  void SetUp() override { ASSERT_EQ(server_.Start(), RestHost::StartResult::kListening); }

  std::string Value(const std::string& sql) { return served_.Value(sql); }

  // The reply body of `method` for `xml`, as the bytes on the wire.
  std::string Post(const std::string& method, const std::string& xml) {
    // Each call makes its own client, so every thread in the concurrent tests uses a separate
    // connection object.
    httplib::Client client("127.0.0.1", server_.port());
    // httplib takes seconds here. Sixty seconds leaves room for calls that wait on one another
    // when many orders arrive at once.
    client.set_read_timeout(60);
    // The body is {"_parameters": [xml, key]}; the method name travels in the URL path.
    const nlohmann::json body = {{"_parameters", {xml, kKey}}};
    httplib::Result reply =
        client.Post("/qorin/tarv/Metodo/" + method, body.dump(), "application/json");
    // A falsy Result means no HTTP reply at all, such as a refused connection or a timeout. "<no
    // reply>" then makes the caller's exact comparison fail with a readable value.
    if (!reply) return "<no reply>";
    // Refused orders still come back with status 200; their errors are carried inside the body.
    EXPECT_EQ(reply->status, 200);
    return reply->body;
  }

  testing::ServedCompany served_;
  testing::FixedClock clock_;
  RestServer server_;
};

// The first item's new customer has an empty RFC and is refused. The second takes folio A00000015.
// Only the refusal writes a log row, with module "Web Service" and the method name before the
// message.
TEST_F(OrderHttpTest, TwoOrdersWithTheirReplyAndErrorRow) {
  const std::string reply = Post(
      "REST_NUEVO_PEDIDO", Pedidos(Item(NewCustomer("NUEVO-1", "<RFC></RFC>"), Header(), Line()) +
                                   Item(KnownCustomer(), Header(), Line())));
  EXPECT_EQ(
      reply,
      "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>Datos del cliente incorrectos El RFC es incorrecto.</Error>\r"
      "</Pedido>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r</Pedidos>");
  EXPECT_EQ(Value("SELECT LIST(MODULO || ': ' || ERROR, '|') AS V FROM QXTARV_LOGS"),
            "Web Service: REST_NUEVO_PEDIDO: Datos del cliente incorrectos El RFC es incorrecto.");
  // An order written over HTTP records SYSDBA as its creating user.
  EXPECT_EQ(Value("SELECT USUARIO_CREADOR AS V FROM DOCTOS_VE WHERE FOLIO = 'A00000015'"),
            "SYSDBA");
}

TEST_F(OrderHttpTest, QuotesAnswerInLatin1) {
  EXPECT_EQ(
      Post("REST_NUEVO_MODIF_COTIZACION",
           Pedidos(Item(KnownCustomer(),
                        Header("<FolioTarvCotizacion>COT-0003</FolioTarvCotizacion>"), Line()))),
      "<Cotizaciones>\r<Pedido>\r<Folio></Folio>\r<Error>El documento COT-0003 se encuentra entregado.</Error>\r"
      "</Pedido>\r</Cotizaciones>");
  // "\xe1" is one byte, the Latin-1 form of á. A UTF-8 body would carry two bytes there, so this
  // exact match shows the reply's encoding.
  EXPECT_EQ(Post("REST_NUEVO_MODIF_COTIZACION", "<Clientes/>"), "El XML recibido no es v\xe1lido.");
  // The quote method writes an error row for a failure outside its items only when it is a general
  // error.
  EXPECT_EQ(
      Value("SELECT LIST(ERROR, '|') AS V FROM (SELECT ERROR FROM QXTARV_LOGS ORDER BY LOG_ID)"),
      "REST_NUEVA_COTIZACION: El documento COT-0003 se encuentra entregado.");
}

// All eight threads post the same purchase order. One creates A00000015; the other seven are
// answered with that same folio and an error. So the folio set has one member, one document
// exists, and no row with a negative PEDIDO_ID remains.
TEST_F(OrderHttpTest, EightCopiesOfOnePurchaseOrderAtOnceMakeOneOrder) {
  const std::string order = Pedidos(
      Item(KnownCustomer(), Header("<OrdenCompra>OC-CONCURRENTE</OrdenCompra>"), Line() + Line()));
  std::vector<std::string> replies(8);
  std::vector<std::thread> callers;
  for (std::string& reply : replies) {
    // Each lambda writes only its own element of replies. replies is sized before any thread
    // starts, so those elements never move.
    callers.emplace_back([&] { reply = Post("REST_NUEVO_PEDIDO", order); });
  }
  for (std::thread& caller : callers) caller.join();

  std::set<std::string> folios;
  int created = 0;
  for (const std::string& reply : replies) {
    folios.insert(FirstFolio(reply));
    if (reply.find("<Error>") == std::string::npos) ++created;
  }
  EXPECT_EQ(folios, std::set<std::string>{"A00000015"}) << replies[0] << "\n" << replies[1];
  EXPECT_EQ(created, 1);
  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS WHERE ORDEN_COMPRA = 'OC-CONCURRENTE'"),
            "1");
  EXPECT_EQ(
      Value(
          "SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE TIPO_DOCTO = 'P' AND FOLIO STARTING WITH 'A0000'"),
      "1");
  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS WHERE PEDIDO_ID < 0"), "0");
}

TEST_F(OrderHttpTest, ThirtyTwoOrdersOfOneSeriesAtOnceGetConsecutiveFolios) {
  constexpr int kOrders = 32;
  const std::string order = Pedidos(Item(KnownCustomer(), Header(), Line()));
  std::vector<std::string> replies(kOrders);
  // Every thread blocks on the latch until all 32 have arrived, so the posts start together and
  // compete for the same series.
  std::latch start(kOrders);
  std::vector<std::thread> callers;
  for (std::string& reply : replies) {
    callers.emplace_back([&] {
      start.arrive_and_wait();
      reply = Post("REST_NUEVO_PEDIDO", order);
    });
  }
  for (std::thread& caller : callers) caller.join();

  std::set<std::string> folios, expected;
  for (const std::string& reply : replies) {
    EXPECT_EQ(reply, testing::CreatedOrder(FirstFolio(reply)));
    folios.insert(FirstFolio(reply));
  }
  // Numbers 15 to 46 are the expected folios. CONSECUTIVO then reads 47 (15 + 32), and all 32
  // documents match their QXTARV_PEDIDOS rows by folio.
  for (int number = 15; number < 15 + kOrders; ++number) expected.insert(FolioText("A", number));
  EXPECT_EQ(folios, expected);
  EXPECT_EQ(Value("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"), "47");
  EXPECT_EQ(
      Value(
          "SELECT COUNT(*) AS V FROM DOCTOS_VE D JOIN QXTARV_PEDIDOS P ON P.PEDIDO_ID = D.DOCTO_VE_ID "
          "WHERE D.FOLIO = P.FOLIO_MICROSIP AND D.FOLIO BETWEEN 'A00000015' AND 'A00000046'"),
      "32");
  // A refused order would have written a log row, so an empty QXTARV_LOGS shows that none was
  // turned away under contention.
  EXPECT_EQ(Value("SELECT COUNT(*) AS V FROM QXTARV_LOGS"), "0") << "an order was refused";
}

}  // namespace
}  // namespace tarv::rest
