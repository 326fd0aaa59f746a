// REST_NUEVO_PEDIDO's body on the test company: exact replies, one
// transaction per order, orders from quotes, the order-status event, purchase
// orders sent again, a database failure inside one order of five, and orders
// left for the server's stop.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/status/failure.h"
#include "platform/xml/xml_error.h"
#include "restserver/call/server_stop.h"
#include "tests/restserver/orders/orders_test_support.h"
#include "tests/restserver/served_by_stopping_server.h"

namespace tarv::rest {
namespace {

using testing::CreatedOrder;
using testing::FirstFolio;
using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::NewCustomer;
using testing::Pedidos;
using testing::RefusedOrder;
using testing::Strings;

// Keeps the rows a call writes, and ends the stop's grace at the first.
class StoppingLog : public ErrorLog {
 public:
  // Holds a reference to the stopping server, which must outlive this log.
  explicit StoppingLog(testing::ServedByStoppingServer& stop) : stop_(stop) {}
  // The row is kept before the grace is ended. The grace therefore ends at the first error row,
  // and every later row is still recorded.
  void Write(const std::string& message) override {
    rows.push_back(message);
    stop_.EndGrace();
  }
  Strings rows;

 private:
  testing::ServedByStoppingServer& stop_;
};

// Both helpers paste their argument into a quoted SQL literal, so it must not contain a single
// quote.
class OrderMethodTest : public testing::SalesCompanyTest {
 protected:
  // The join with DOCTOS_VE, limited to TIPO_DOCTO 'P', leaves out QXTARV_PEDIDOS rows that belong
  // to other document types, such as a quote.
  std::string OrdersWith(const std::string& orden_compra) {
    return Committed(
        "SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS B JOIN DOCTOS_VE A ON A.DOCTO_VE_ID = B.PEDIDO_ID "
        "WHERE A.TIPO_DOCTO = 'P' AND B.ORDEN_COMPRA = '" +
        orden_compra + "'");
  }
  std::string DoctoId(const std::string& folio) {
    return Committed("SELECT DOCTO_VE_ID AS V FROM DOCTOS_VE WHERE TIPO_DOCTO = 'P' AND FOLIO = '" +
                     folio + "'");
  }
};

// The new customer's RFC is one space and is refused, and its key is not kept. The valid order
// then gets customer 2, status P, applied S, one detail line, one LIBRES_PED_VE row and a
// QXTARV_PEDIDOS row holding its folio and the fixed clock's time.
TEST_F(OrderMethodTest, UnknownCustomerWithoutRfcThenAValidOrder) {
  const std::string reply =
      Order(Pedidos(Item(NewCustomer("NUEVO-1", "<RFC> </RFC>"), Header(), Line()) +
                    Item(KnownCustomer(), Header(), Line())));
  EXPECT_EQ(
      reply,
      "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>Datos del cliente incorrectos El RFC es incorrecto.</Error>\r"
      "</Pedido>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r</Pedidos>");
  EXPECT_EQ(log_.rows, Strings{"Datos del cliente incorrectos El RFC es incorrecto."});
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = 'NUEVO-1'"),
            "0");
  const std::string id = DoctoId("A00000015");
  EXPECT_EQ(Committed("SELECT CLIENTE_ID || ' ' || ESTATUS || ' ' || APLICADO AS V FROM DOCTOS_VE "
                      "WHERE DOCTO_VE_ID = " +
                      id),
            "2 P S");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_ID = " + id), "1");
  EXPECT_EQ(
      Committed("SELECT FOLIO_MICROSIP || ' ' || FECHA_HORA_CREACION AS V FROM QXTARV_PEDIDOS "
                "WHERE PEDIDO_ID = " +
                id),
      "A00000015 2024-03-05 14:07:09.0080");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM LIBRES_PED_VE WHERE DOCTO_VE_ID = " + id), "1");
}

// Two phases: the grace ends before any order is written, then partway through a call.
TEST_F(OrderMethodTest, OrdersLeftForTheServersStop) {
  {
    // The stop's grace has ended before the first order: the call is left whole.
    testing::ServedByStoppingServer stop;
    // With the grace already over, the call throws a Failure whose status IsStopping, and it logs
    // nothing.
    stop.EndGrace();
    try {
      Order(Pedidos(Item(KnownCustomer(), Header(), Line())));
      FAIL() << "the call was not left for the stop";
    } catch (const Failure& failure) {
      EXPECT_TRUE(failure.status().IsStopping()) << failure.what();
    }
    EXPECT_EQ(log_.rows, Strings{});
  }
  // The grace ends while the call is at work (at its first error row): the order written is
  // answered, the one after the end is left, with the stop's text.
  testing::ServedByStoppingServer stop;
  // The second order's unknown article writes the first error row. That ends the grace, so the
  // third order is answered with kStoppedCallText.
  StoppingLog log(stop);
  const std::string reply = updateREST_NUEVO_PEDIDO(
      tx_, clock_, users_,
      Pedidos(Item(KnownCustomer(), Header(), Line()) +
              Item(KnownCustomer(), Header(), Line("<NombreArticulo>Sierra</NombreArticulo>")) +
              Item(KnownCustomer(), Header(), Line())),
      log);
  // Only the first order consumes a folio, so CONSECUTIVO moves from 15 to 16 and A00000015 is the
  // only new folio.
  EXPECT_EQ(reply,
            "<Pedidos>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r"
            "<Pedido>\r<Folio></Folio>\r<Error>El artículo Sierra no se encuentra registrado en "
            "Microsip.</Error>\r</Pedido>\r"
            "<Pedido>\r<Folio></Folio>\r<Error>" +
                std::string(kStoppedCallText) + "</Error>\r</Pedido>\r</Pedidos>");
  EXPECT_EQ(log.rows, (Strings{"El artículo Sierra no se encuentra registrado en Microsip.",
                               kStoppedCallText}));
  EXPECT_EQ(Committed("SELECT LIST(FOLIO) AS V FROM DOCTOS_VE WHERE FOLIO BETWEEN 'A00000015' AND "
                      "'A99999999'"),
            "A00000015");
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "16");
}

// A refused order leaves no new customer behind and no folio consumed (CONSECUTIVO stays 15). Sent
// again with a valid line, it creates the customer and the order, and the order belongs to that
// customer (the id difference is 0).
TEST_F(OrderMethodTest, ANewCustomerWhoseOrderFailsIsNotCreated) {
  const std::string reply = Order(Pedidos(
      Item(NewCustomer("NUEVO-2"), Header(), Line("<NombreArticulo>Sierra</NombreArticulo>"))));
  EXPECT_EQ(reply, RefusedOrder("El artículo Sierra no se encuentra registrado en Microsip."));
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = 'NUEVO-2'"),
            "0");
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "15");

  EXPECT_EQ(Order(Pedidos(Item(NewCustomer("NUEVO-2"), Header(), Line()))),
            CreatedOrder("A00000015"));
  EXPECT_EQ(Committed("SELECT D.CLIENTE_ID - K.CLIENTE_ID AS V FROM DOCTOS_VE D, CLAVES_CLIENTES K "
                      "WHERE D.FOLIO = 'A00000015' AND K.CLAVE_CLIENTE = 'NUEVO-2'"),
            "0");
}

// The known key C-0002 is used, and the document's 250-character email and empty RFC do not refuse
// the order.
TEST_F(OrderMethodTest, AKnownCustomerIgnoresItsDocumentValues) {
  const std::string email(250, 'e');
  EXPECT_EQ(Order(Pedidos(Item(
                "<Cliente><Clave>C-0002</Clave><Email>" + email + "</Email><RFC></RFC></Cliente>",
                Header(), Line()))),
            CreatedOrder("A00000015"));
}

// An empty list answers an empty <Pedidos> wrapper. Whitespace alone answers and logs "XML
// Incorrecto.". A wrong root element throws instead of replying.
TEST_F(OrderMethodTest, EmptyListsAndEmptyDocuments) {
  EXPECT_EQ(Order("<Pedidos/>"), "<Pedidos>\r</Pedidos>");
  EXPECT_EQ(Order("  "), "XML Incorrecto.");
  EXPECT_EQ(log_.rows, Strings{"XML Incorrecto."});
  EXPECT_THROW(Order("<Clientes/>"), std::exception);
  // An order without lines is written, applied and recorded.
  EXPECT_EQ(Order(Pedidos(Item(KnownCustomer(), Header(), ""))), CreatedOrder("A00000015"));
}

// Three documents that are not well formed: two roots, text after the root, and an undefined
// entity. Each throws an XmlError before anything is written: no document, no folio consumed, no
// customer, no QXTARV_PEDIDOS row and no log row.
TEST_F(OrderMethodTest, ADocumentThatIsNotWellFormedIsAParseErrorAndWritesNothing) {
  const std::string order = Pedidos(Item(NewCustomer("NUEVO-3"), Header(), Line()));
  std::string with_entity = order;
  // The default Line() must contain "Mango rojo". Otherwise find returns npos and insert throws
  // std::out_of_range.
  with_entity.insert(with_entity.find("Mango rojo"), "&nope;");
  for (const std::string& text : {order + order, order + "\r\nfin", with_entity}) {
    try {
      Order(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const xml::XmlError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("XML parse error: ")) << text;
    }
  }
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE FOLIO = 'A00000015'"), "0");
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "15");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = 'NUEVO-3'"),
            "0");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS"), "0");
  EXPECT_TRUE(log_.rows.empty());
}

TEST_F(OrderMethodTest, AnOrderFromAQuoteDeliversTheQuoteAndLinksItsLines) {
  const std::string reply = Order(Pedidos(Item(
      KnownCustomer(), Header("<FolioTarvCotizacion>COT-0001</FolioTarvCotizacion>"), Line())));
  ASSERT_EQ(reply, CreatedOrder("A00000015"));
  const std::string id = DoctoId("A00000015");
  EXPECT_EQ(Committed("SELECT ESTATUS AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = 501"), "E");
  EXPECT_EQ(
      Committed(
          "SELECT COUNT(*) AS V FROM DOCTOS_VE_LIGAS WHERE DOCTO_VE_FTE_ID = 501 AND DOCTO_VE_DEST_ID = " +
          id),
      "1");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE_LIGAS_DET D JOIN DOCTOS_VE_LIGAS L "
                      "ON L.DOCTO_VE_LIGA_ID = D.DOCTO_VE_LIGA_ID WHERE L.DOCTO_VE_DEST_ID = " +
                      id + " AND D.DOCTO_VE_DET_FTE_ID = 5011"),
            "1");
}

// Creating the order queues no PEDIDOS event. A later status change to S queues exactly one event
// for the order's id.
TEST_F(OrderMethodTest, AStatusChangeOfACreatedOrderQueuesAnEvent) {
  ASSERT_EQ(Order(Pedidos(Item(KnownCustomer(), Header(), Line()))), CreatedOrder("A00000015"));
  const std::string id = DoctoId("A00000015");
  const std::string events =
      "SELECT COUNT(*) AS V FROM QXTARV_GTT_EVENTOS WHERE NOM_TABLA = 'PEDIDOS' AND ELEMENTO_ID = " +
      id;
  EXPECT_EQ(Committed(events), "0");
  Seed("UPDATE DOCTOS_VE SET ESTATUS = 'S' WHERE DOCTO_VE_ID = " + id);
  EXPECT_EQ(Committed(events), "1");
}

// The purchase order is sent with surrounding spaces, yet OrdersWith("OC-77") finds it, so it is
// matched trimmed. Sending it again answers the recorded folio with an error, consumes no folio
// and logs nothing.
TEST_F(OrderMethodTest, APurchaseOrderSentAgainAnswersTheRecordedFolio) {
  const std::string order =
      Pedidos(Item(KnownCustomer(), Header("<OrdenCompra> OC-77 </OrdenCompra>"), Line()));
  ASSERT_EQ(Order(order), CreatedOrder("A00000015"));
  const std::string again =
      "<Pedidos>\r<Pedido>\r<Folio>A00000015</Folio>\r<Error>El pedido con la orden de compra indicado ya se "
      "encuentra registrado en Microsip.</Error>\r</Pedido>\r</Pedidos>";
  EXPECT_EQ(Order(order), again);
  EXPECT_EQ(OrdersWith("OC-77"), "1");
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1"),
            "16");
  EXPECT_TRUE(log_.rows.empty());
  // No lock row stays behind.
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS WHERE PEDIDO_ID < 0"), "0");

  // A quote with the same purchase order is no order; a cancelled order no longer counts.
  Seed("UPDATE QXTARV_PEDIDOS SET ORDEN_COMPRA = 'OC-78' WHERE FOLIO_MICROSIP = 'A00000015'");
  // With only a quote row holding OC-77, a new order is created. After both orders are set to
  // status C, OC-77 is accepted once more.
  Seed(
      "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, ORDEN_COMPRA) VALUES (501, 'COT-0001', 'OC-77')");
  EXPECT_EQ(Order(order), CreatedOrder("A00000016"));
  Seed("UPDATE DOCTOS_VE SET ESTATUS = 'C' WHERE FOLIO IN ('A00000015', 'A00000016')");
  EXPECT_EQ(Order(order), CreatedOrder("A00000017"));
}

// The second item sees the order the first item created in the same call, and is answered with
// that folio and the recorded purchase-order error.
TEST_F(OrderMethodTest, TheSamePurchaseOrderTwiceInOneDocument) {
  const std::string item =
      Item(KnownCustomer(), Header("<OrdenCompra>OC-80</OrdenCompra>"), Line());
  EXPECT_EQ(
      Order(Pedidos(item + item)),
      "<Pedidos>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r<Pedido>\r<Folio>A00000015</Folio>\r<Error>El "
      "pedido con la orden de compra indicado ya se encuentra registrado en Microsip.</Error>\r</Pedido>\r"
      "</Pedidos>");
}

// The trigger fails only OC-3's QXTARV_PEDIDOS insert. The others take consecutive folios
// A00000015 to A00000018, so the failed order consumed none and its document is gone: four
// documents in all. The reply pairs the bitácora text with the database message.
TEST_F(OrderMethodTest, ADatabaseFailureInTheThirdOfFiveOrdersFailsThatOrderOnly) {
  company_.ExecuteSql(
      "CREATE TRIGGER FALLA_INYECTADA FOR QXTARV_PEDIDOS BEFORE INSERT AS BEGIN "
      "IF (NEW.ORDEN_COMPRA = 'OC-3') THEN EXCEPTION ERP_ERROR 'falla inyectada'; END");
  std::string items;
  for (int i = 1; i <= 5; ++i) {
    items += Item(KnownCustomer(),
                  Header("<OrdenCompra>OC-" + std::to_string(i) + "</OrdenCompra>"), Line());
  }
  const std::string reply = Order(Pedidos(items));
  EXPECT_THAT(
      reply,
      ::testing::StartsWith(
          "<Pedidos>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r<Pedido>\r<Folio>A00000016</Folio>\r"
          "</Pedido>\r<Pedido>\r<Folio></Folio>\r<Error>Error al insertar la bitácora de pedidos. "));
  EXPECT_THAT(reply, ::testing::HasSubstr("falla inyectada"));
  EXPECT_THAT(
      reply,
      ::testing::EndsWith(
          "</Error>\r</Pedido>\r<Pedido>\r<Folio>A00000017</Folio>\r</Pedido>\r<Pedido>\r<Folio>"
          "A00000018</Folio>\r</Pedido>\r</Pedidos>"));
  ASSERT_EQ(log_.rows.size(), 1u);
  EXPECT_THAT(log_.rows[0], ::testing::StartsWith("Error al insertar la bitácora de pedidos. "));
  EXPECT_EQ(
      Committed(
          "SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE TIPO_DOCTO = 'P' AND FOLIO STARTING WITH 'A0000'"),
      "4");
  EXPECT_EQ(OrdersWith("OC-3"), "0");
}

// "abc" cannot be converted for the numeric field, so that order is refused with the apply text
// and the conversion message. The second order stores 99.5 in COSTO_ENVIO.
TEST_F(OrderMethodTest, AFreeFieldThatDoesNotConvertFailsItsOrderOnly) {
  const auto with_field = [](const std::string& valor) {
    return Item(
        KnownCustomer(),
        Header("<Campos><Campo><Tipo>Numerico</Tipo><Nombre>Costo de envío</Nombre><Valor>" +
               valor + "</Valor></Campo></Campos>"),
        Line());
  };
  EXPECT_EQ(
      Order(Pedidos(with_field("abc") + with_field("99.5"))),
      "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>Ocurrió un error al aplicar el pedido. 'abc' is not a valid "
      "floating point value</Error>\r</Pedido>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r</Pedidos>");
  EXPECT_EQ(
      Committed(
          "SELECT L.COSTO_ENVIO AS V FROM LIBRES_PED_VE L JOIN DOCTOS_VE D ON D.DOCTO_VE_ID = "
          "L.DOCTO_VE_ID WHERE D.FOLIO = 'A00000015'"),
      "99.5");
}

// The trigger fires on UPDATE of LIBRES_PED_VE. The refusal carries the order's apply text and the
// database message, and no "Campos particulares" text.
TEST_F(OrderMethodTest, AFreeFieldTheDatabaseRefusesAnswersTheOrdersOwnText) {
  company_.ExecuteSql(
      "CREATE TRIGGER CAMPO_RECHAZADO FOR LIBRES_PED_VE BEFORE UPDATE AS BEGIN "
      "IF (NEW.REFERENCIA_WEB = 'R-FALLA') THEN EXCEPTION ERP_ERROR 'campo rechazado'; END");
  const std::string reply = Order(Pedidos(Item(
      KnownCustomer(),
      Header(
          "<Campos><Campo><Tipo>Texto</Tipo><Nombre>referencia WEB</Nombre><Valor>R-FALLA</Valor></Campo>"
          "</Campos>"),
      Line())));
  EXPECT_THAT(reply, ::testing::StartsWith(
                         "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>Ocurrió un error al "
                         "aplicar el pedido. "));
  EXPECT_THAT(reply, ::testing::HasSubstr("campo rechazado"));
  EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("Campos particulares")));
}

// A 51-character name and a 101-character selection match nothing and are skipped without refusing
// the order. " R-1 " is stored trimmed, and CANAL stays null, which COALESCE shows as 0.
TEST_F(OrderMethodTest, FreeFieldNamesAndValuesLongerThanTheirColumnsAreNotFound) {
  const std::string campos =
      "<Campos><Campo><Tipo>Texto</Tipo><Nombre>" + std::string(51, 'n') +
      "</Nombre><Valor>x</Valor></Campo>"
      "<Campo><Tipo>Lista</Tipo><Nombre>Canal</Nombre><Seleccionado>" +
      std::string(101, 's') +
      "</Seleccionado></Campo><Campo><Tipo>Texto</Tipo><Nombre>referencia WEB</Nombre><Valor> R-1 </Valor></Campo>"
      "</Campos>";
  EXPECT_EQ(Order(Pedidos(Item(KnownCustomer(), Header(campos), Line()))),
            CreatedOrder("A00000015"));
  EXPECT_EQ(
      Committed("SELECT L.REFERENCIA_WEB || ' ' || COALESCE(L.CANAL, 0) AS V FROM LIBRES_PED_VE L "
                "JOIN DOCTOS_VE D ON D.DOCTO_VE_ID = L.DOCTO_VE_ID WHERE D.FOLIO = 'A00000015'"),
      "R-1 0");
}

// A child element inside Nombre or Unidades refuses only that item, with the parser's
// single-text-node message. The third item is still created.
TEST_F(OrderMethodTest, AnElementHoldingElementsFailsItsOrderOnly) {
  EXPECT_EQ(
      Order(Pedidos(
          Item("<Cliente><Clave>C-0002</Clave><Nombre>N<b/></Nombre></Cliente>", Header(), Line()) +
          Item(KnownCustomer(), Header(), Line("<Unidades>1<b/></Unidades>")) +
          Item(KnownCustomer(), Header(), Line()))),
      "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>Element \"Nombre\" does not contain a single text "
      "node</Error>\r</Pedido>\r<Pedido>\r<Folio></Folio>\r<Error>Element \"Unidades\" does not contain a "
      "single text node</Error>\r</Pedido>\r<Pedido>\r<Folio>A00000015</Folio>\r</Pedido>\r</Pedidos>");
}

TEST_F(OrderMethodTest, AUsersDatabaseFailureFailsTheOrder) {
  // This text becomes the refusal of the order unchanged.
  users_.failure = "sin usuarios BD:R";
  EXPECT_EQ(Order(Pedidos(Item(KnownCustomer(), Header(), Line()))),
            RefusedOrder("sin usuarios BD:R"));
}

// holder keeps series A in use. The no-wait transaction is refused with the busy text, and its log
// row adds " Deadlock ". Once holder rolls back, the same no-wait transaction creates the order.
TEST_F(OrderMethodTest, ASeriesHeldByAnotherTransactionAnswersBusy) {
  fb::Transaction holder(erp_);
  holder.Start();
  HoldSeriesA(holder);
  fb::Transaction no_wait(erp_, fb::TransactionOptions{.wait = false});
  const std::string order = Pedidos(Item(KnownCustomer(), Header(), Line()));
  EXPECT_EQ(updateREST_NUEVO_PEDIDO(no_wait, clock_, users_, order, log_),
            RefusedOrder("Red saturada, por favor inténtelo más tarde."));
  EXPECT_EQ(log_.rows, Strings{"Red saturada, por favor inténtelo más tarde. Deadlock "});
  holder.Rollback();
  EXPECT_EQ(updateREST_NUEVO_PEDIDO(no_wait, clock_, users_, order, log_),
            CreatedOrder("A00000015"));
}

// Refusals that say something exists already are answered and logged with their reason: only a
// recorded purchase order is answered with a folio and no error row.
TEST_F(OrderMethodTest, AFolioOrAKeyThatExistsAlreadyRefusesTheOrderWithItsReason) {
  // Seeding document 9001 with folio A00000015 takes the next folio of the series, so the order is
  // refused with the folio reason.
  Seed(
      "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) VALUES (9001, 'P', 'A00000015', 2)");
  const std::string folio_taken =
      "Error al crear el pedido: Existe Serie: Ya existe un documento con el folio A00000015";
  EXPECT_EQ(Order(Pedidos(Item(KnownCustomer(), Header(), Line()))), RefusedOrder(folio_taken));

  const std::string key_in_use =
      "Error al crear el cliente: Error al generar el cliente: \rError al agregar la clave del "
      "cliente: \rLa clave asignada ya se encuentra en uso";
  // The new customer's key is refused with the nested reason lines joined by "\r", and no CLIENTES
  // row with that customer's name is kept.
  EXPECT_EQ(Order(Pedidos(Item(NewCustomer("c-0003"), Header("<Folio>AB</Folio>"), Line()))),
            RefusedOrder(key_in_use));
  EXPECT_EQ(log_.rows, (Strings{folio_taken, key_in_use}));
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE = 'Cliente c-0003'"), "0");
}

// Busy is the kind of the failure, not a text: a refusal that only quotes the busy text is answered
// and logged with its own reason.
TEST_F(OrderMethodTest, ARefusalThatQuotesTheBusyTextIsNotBusy) {
  // The warehouse name equals the busy text. The reply and the log row use the warehouse reason,
  // because busy is decided by the failure's kind.
  const std::string almacen = "Red saturada, por favor inténtelo más tarde.";
  const std::string reason = "El almacén " + almacen + " no se encuentra registrada en Microsip.";
  EXPECT_EQ(
      Order(Pedidos(Item(KnownCustomer(), Header("<Almacen>" + almacen + "</Almacen>"), Line()))),
      RefusedOrder(reason));
  EXPECT_EQ(log_.rows, Strings{reason});
}

TEST_F(OrderMethodTest, RepliesEscapeWhatTheyRepeat) {
  // Entities in the request are decoded when read and escaped again when the warehouse name is
  // repeated in the reply.
  EXPECT_EQ(Order(Pedidos(
                Item(KnownCustomer(), Header("<Almacen>A &amp; B &lt;1&gt;</Almacen>"), Line()))),
            RefusedOrder("El almacén A &amp; B &lt;1&gt; no se encuentra registrada en Microsip."));
}

}  // namespace
}  // namespace tarv::rest
