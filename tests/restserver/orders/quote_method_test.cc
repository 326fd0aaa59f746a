// REST_NUEVO_MODIF_COTIZACION's body on the test company: a quote created and
// then rewritten by its folio, quotes that cannot be rewritten, and items
// that fail on their own.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/restserver/orders/orders_test_support.h"

namespace tarv::rest {
namespace {

using testing::CreatedQuote;
using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::NewCustomer;
using testing::Pedidos;
using testing::RefusedQuote;
using testing::Strings;

// Each test gets a fresh company from SalesCompanyTest; Quote runs the method in tx_, and the
// checks read through Committed, which sees only committed rows.
class QuoteMethodTest : public testing::SalesCompanyTest {
 protected:
  // Names and whole units of a quote's lines, in line id order, joined by ", ". With no lines,
  // LIST yields NULL, so the result is "<null>". The folio is pasted into the SQL as it is.
  std::string QuoteLines(const std::string& folio) {
    return Committed(
        "SELECT LIST(A.NOMBRE || ' x ' || CAST(D.UNIDADES AS INTEGER), ', ') AS V FROM "
        "(SELECT * FROM DOCTOS_VE_DET ORDER BY DOCTO_VE_DET_ID) D JOIN ARTICULOS A ON A.ARTICULO_ID = "
        "D.ARTICULO_ID JOIN DOCTOS_VE Q ON Q.DOCTO_VE_ID = D.DOCTO_VE_ID WHERE Q.TIPO_DOCTO = 'C' AND "
        "Q.FOLIO = '" +
        folio + "'");
  }
};

TEST_F(QuoteMethodTest, AQuoteCreatedAndThenRewrittenByItsFolio) {
  // The <Folio>C</Folio> given first wins over the header's default series A. The second line's
  // name and units likewise win over Line's defaults, which gives "Foco LED 9 W x 3".
  const std::string created = Quote(Pedidos(Item(
      KnownCustomer(),
      Header(
          "<Folio>C</Folio><Descripcion>Primera</Descripcion><OrdenCompra>OC-1</OrdenCompra>"
          "<Campos><Campo><Tipo>Texto</Tipo><Nombre>Proyecto</Nombre><Valor>Obra 1</Valor></Campo></Campos>"),
      Line() + Line("<NombreArticulo>Foco LED 9 W</NombreArticulo><Unidades>3</Unidades>"))));
  ASSERT_EQ(created, CreatedQuote("C00000001"));
  EXPECT_EQ(QuoteLines("C00000001"), "Martillo de uña 16 oz x 2, Foco LED 9 W x 3");
  // The QXTARV_PEDIDOS row ties the quote's id to its folio and to the OrdenCompra sent in the
  // header.
  EXPECT_EQ(
      Committed(
          "SELECT FOLIO_MICROSIP || ' ' || ORDEN_COMPRA AS V FROM QXTARV_PEDIDOS WHERE PEDIDO_ID = "
          "(SELECT DOCTO_VE_ID FROM DOCTOS_VE WHERE FOLIO = 'C00000001')"),
      "C00000001 OC-1");

  // The rewrite is found by FolioTarvCotizacion, and the spaces around the folio do not stop the
  // match.
  const std::string rewritten = Quote(Pedidos(Item(
      KnownCustomer(),
      Header(
          "<FolioTarvCotizacion> C00000001 </FolioTarvCotizacion><Descripcion>Segunda</Descripcion>"
          "<Campos><Campo><Tipo>Texto</Tipo><Nombre>Proyecto</Nombre><Valor>Obra 2</Valor></Campo></Campos>"),
      Line("<NombreArticulo>Cinta métrica 5 m</NombreArticulo><Unidades>4</Unidades>"))));
  EXPECT_EQ(rewritten, CreatedQuote("C00000001"));
  // The old lines are replaced, not added to.
  EXPECT_EQ(QuoteLines("C00000001"), "Cinta métrica 5 m x 4");
  // Description, status P and the free field Proyecto all take the second call's values.
  EXPECT_EQ(
      Committed(
          "SELECT DESCRIPCION || ' ' || ESTATUS || ' ' || L.PROYECTO AS V FROM DOCTOS_VE D "
          "JOIN LIBRES_COT_VE L ON L.DOCTO_VE_ID = D.DOCTO_VE_ID WHERE D.FOLIO = 'C00000001'"),
      "Segunda P Obra 2");
  // The rewrite adds no second QXTARV_PEDIDOS row.
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS"), "1");
  // Four quotes: C00000001 plus three that come with the test company, so the rewrite created no
  // quote.
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE WHERE TIPO_DOCTO = 'C'"), "4");
  EXPECT_TRUE(log_.rows.empty());
}

TEST_F(QuoteMethodTest, QuotesThatCannotBeRewritten) {
  const auto rewrite = [&](const std::string& folio, const std::string& cliente) {
    return Quote(Pedidos(
        Item(cliente, Header("<FolioTarvCotizacion>" + folio + "</FolioTarvCotizacion>"), Line())));
  };
  EXPECT_EQ(rewrite("COT-0002", KnownCustomer()),
            RefusedQuote("El documento COT-0002 se encuentra cancelado."));
  EXPECT_EQ(rewrite("COT-0003", KnownCustomer()),
            RefusedQuote("El documento COT-0003 se encuentra entregado."));
  EXPECT_EQ(rewrite("COT-9999", KnownCustomer()),
            RefusedQuote("Error al crear la cotización: Cotización no encontrada: COT-9999"));
  // A folio's letter case counts.
  EXPECT_EQ(rewrite("cot-0001", KnownCustomer()),
            RefusedQuote("Error al crear la cotización: Cotización no encontrada: cot-0001"));
  // An unknown customer with valid values keeps the quote's reason.
  EXPECT_EQ(
      rewrite("COT-0002", NewCustomer("NUEVO-1")),
      RefusedQuote("Datos del cliente incorrectos El documento COT-0002 se encuentra cancelado."));
  // The refused calls left quote 502 as it was, with its status C and its single line.
  EXPECT_EQ(
      Committed("SELECT DESCRIPCION || ' ' || ESTATUS AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = 502"),
      "Cotización cancelada C");
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_ID = 502"), "1");
  // Each of the five refusals writes one error row.
  EXPECT_EQ(log_.rows.size(), 5u);
}

// The old lines of a quote that cannot be deleted: the new lines are checked, and a failing one
// gives the reason, but none is written and the quote stays as it was.
TEST_F(QuoteMethodTest, AQuoteWhoseLinesCannotBeReplacedIsRefused) {
  // With this trigger every delete of a quote line fails, so the old lines of COT-0001 cannot be
  // removed.
  company_.ExecuteSql(
      "CREATE TRIGGER LINEAS_FIJAS FOR DOCTOS_VE_DET BEFORE DELETE AS BEGIN "
      "EXCEPTION ERP_ERROR 'líneas fijas'; END");
  const auto rewrite = [&](const std::string& lines) {
    return Quote(Pedidos(Item(
        KnownCustomer(),
        Header(
            "<FolioTarvCotizacion>COT-0001</FolioTarvCotizacion><Descripcion>Nueva</Descripcion>"),
        lines)));
  };
  // A valid line still fails, because the old lines cannot be deleted.
  EXPECT_EQ(
      rewrite(Line()),
      RefusedQuote(
          "Error al crear la cotización: No fue posible reemplazar los artículos en el documento."));
  // Units 0 placed first override the default 2.
  EXPECT_EQ(rewrite(Line("<Unidades>0</Unidades>")),
            RefusedQuote("Error en el artículo Martillo de uña 16 oz: Ingrese las unidades."));
  // The description is not "Nueva" and APLICADO is still S, so nothing of the rewrite stayed.
  EXPECT_EQ(
      Committed(
          "SELECT DESCRIPCION || ' ' || APLICADO AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = 501"),
      "Cotización de herramientas S");
  // All four old lines are still there.
  EXPECT_EQ(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_ID = 501"), "4");
  EXPECT_EQ(log_.rows.size(), 2u);
}

TEST_F(QuoteMethodTest, AValidItemThenOneWithAnUnknownArticle) {
  // Items fail on their own: the reply keeps item order, a Cotizacion for the created one and a
  // Pedido with empty Folio for the refused one.
  EXPECT_EQ(
      Quote(Pedidos(Item(KnownCustomer(), Header("<Folio>C</Folio>"), Line()) +
                    Item(KnownCustomer(), Header("<Folio>C</Folio>"),
                         Line("<NombreArticulo>Sierra</NombreArticulo>")))),
      "<Cotizaciones>\r<Cotizacion>\r<Folio>C00000001</Folio>\r</Cotizacion>\r<Pedido>\r<Folio></Folio>\r"
      "<Error>El artículo Sierra no se encuentra registrado en Microsip.</Error>\r</Pedido>\r</Cotizaciones>");
  // The log row carries the bare reason, without the prefix used for creation errors.
  EXPECT_EQ(log_.rows, Strings{"El artículo Sierra no se encuentra registrado en Microsip."});
  // The counter of series C ends at 2, one past the folio C00000001 given to the valid item.
  EXPECT_EQ(Committed("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 6"), "2");
}

TEST_F(QuoteMethodTest, ANewCustomerGetsItsQuote) {
  EXPECT_EQ(Quote(Pedidos(Item(NewCustomer("NUEVO-3"), Header("<Folio>C</Folio>"), Line()))),
            CreatedQuote("C00000001"));
  // The new customer is created with key NUEVO-3, and the quote is tied to it through
  // CLAVES_CLIENTES.
  EXPECT_EQ(
      Committed(
          "SELECT K.CLAVE_CLIENTE AS V FROM DOCTOS_VE D JOIN CLAVES_CLIENTES K ON K.CLIENTE_ID = "
          "D.CLIENTE_ID WHERE D.FOLIO = 'C00000001'"),
      "NUEVO-3");
}

}  // namespace
}  // namespace tarv::rest
