// The sales document writer on the test company: folios, the golden header
// and line rows, committed units, kits, totals, quote links and header
// updates, each written into one open transaction.
#include "restserver/writers/sales_document_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "restserver/writers/write_failure.h"
#include "tests/restserver/writers/company_test_support.h"

namespace tarv::rest {
namespace {

using Strings = std::vector<std::string>;

using testing::Differences;
using testing::OrderHeader;
using testing::Record;
using testing::Stamped;
using testing::With;

// Builds a line at price 10 with the total set to units × 10. For example, 2 units give 20, which
// TotalsMarkTheDocumentApplied sums. The key is "K-" plus the article id, and the other fields
// keep their defaults.
SalesLine Line(int docto_ve_id, int articulo_id, int almacen_id, double unidades) {
  SalesLine line;
  line.docto_ve_id = docto_ve_id;
  line.articulo_id = articulo_id;
  line.almacen_id = almacen_id;
  line.unidades = unidades;
  line.precio_unitario = 10;
  line.imp_total = unidades * 10;
  line.clave_art = "K-" + std::to_string(articulo_id);
  return line;
}

class SalesDocumentWriterTest : public testing::CompanyTest {
 protected:
  // The writer shares the fixture's open transaction and clock, so every Pending read below sees
  // what it wrote.
  SalesDocumentWriter writer_{tx_, clock_};
  std::string error_;  // the last failure's text
  Status::Kind kind_ = Status::Kind::kOk;  // the last failure's kind
  std::string folio_;  // the last new header's folio

  // The id a Result holds; 0 with the failure's text in error_.
  template <class Id>
  int IdOf(const Result<Id>& written) {
    // On failure the id reads as 0, which the tests compare with ASSERT_GT and EXPECT_EQ(…, 0). On
    // success `error_` is cleared, so a stale message cannot survive.
    error_ = written.ok() ? "" : FailureText(written.status());
    return written.ok() ? static_cast<int>(*written) : 0;
  }
  // The kind is taken from the status even on success, so `kind_` goes back to kOk after each
  // header. `folio_` is the folio the result reports, which may differ from the folio stored in
  // the row (see AnOrderTakesItsFolioJustBeforeTheCommit).
  int NewHeaderId(const SalesHeader& h) {
    const Result<NewHeader> header = writer_.NuevoPedido(h);
    folio_ = header.ok() ? header->folio : "";
    error_ = header.ok() ? "" : FailureText(header.status());
    kind_ = header.status().kind();
    return header.ok() ? header->docto_ve_id : 0;
  }
  int LineId(const SalesLine& line) { return IdOf(writer_.DetallePedido(line)); }
  // Same as IdOf, but it also keeps the kind, so refusals of an update can be told apart.
  int UpdatedId(const SalesHeader& h) {
    const Result<int> updated = writer_.ActualizaPedido(h);
    kind_ = updated.status().kind();
    return IdOf(updated);
  }
  // The folio TakeFolio gives; "" with the failure's text in error_.
  std::string TakenFolio() {
    // On failure value_or gives "", and the failure's text is left in `error_`.
    const Result<std::string> folio = writer_.TakeFolio();
    error_ = folio.ok() ? "" : FailureText(folio.status());
    return folio.value_or("");
  }

  // Reads the whole DOCTOS_VE row as column → text, including columns the writer left untouched.
  // That lets Differences check every column at once.
  Record Header(int docto_ve_id) {
    return PendingRecord("DOCTOS_VE", "DOCTO_VE_ID = " + std::to_string(docto_ve_id));
  }

  // The counter is read inside the open transaction, so a folio taken there already shows as the
  // next value.
  std::string Counter(int folio_ventas_id) {
    return Pending("SELECT CONSECUTIVO AS V FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = " +
                   std::to_string(folio_ventas_id));
  }

  // Rolls back the writer's work and opens a new transaction, so each case starts from the seeded
  // company. Seed rows are committed before the attempt, so a rollback does not undo them.
  void Restart() {
    tx_.Rollback();
    tx_.Start();
  }
};

// Each case checks the folio and the counter left behind. Series "A" at 15 gives "A00000015" and
// leaves 16: the series text is followed by the number, zero-padded to nine characters. An empty
// series uses "P" or "C" for warehouse 3 and a bare number for warehouses 1 and 2.
TEST_F(SalesDocumentWriterTest, FolioOfEachKindOfSeries) {
  struct Case {
    const char* serie;
    const char* tipo;
    int almacen_id;
    const char* folio;
    int counter_id;
    const char* counter_after;
  };
  const Case cases[] = {
      {"A", "P", 1, "A00000015", 1, "16"},    {"AB", "P", 1, "AB0000007", 2, "8"},
      {"ABC", "P", 1, "ABC000123", 3, "124"}, {"", "P", 3, "P00000001", 4, "2"},
      {"", "C", 3, "C00000001", 6, "2"},      {"", "P", 1, "000000100", 8, "101"},
      {"", "C", 2, "000000200", 11, "201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folio);
    EXPECT_EQ(writer_.AsignaFolioFacVe(c.serie, c.tipo, c.almacen_id).value_or(""), c.folio);
    EXPECT_EQ(Counter(c.counter_id), c.counter_after);
  }
  // An unknown series is a failure with its own message; it returns no empty folio.
  const Result<std::string> missing = writer_.AsignaFolioFacVe("ZZ", "P", 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().message(), "No existe la serie ZZ.");
}

// An order header whose every value is its own (the ids need no catalogue rows).
SalesHeader DistinctHeader() {
  SalesHeader h = OrderHeader();
  h.clave_cliente = "C-0003";
  h.cliente_id = 3;  // principal address 4
  h.almacen_id = 23;
  h.moneda_id = 24;
  h.cond_pago_id = 25;
  h.vendedor_id = 26;
  h.via_embarque_id = 27;
  h.descripcion = std::string(190, 'd') + "ñññññññññññññññññññ";  // 209 characters
  h.fecha_vigencia_entrega = "24/12/2026";
  h.orden_compra = "OC-77";
  return h;
}

// The columns DistinctHeader() sets on a new header and on an update alike, but for the delivery
// date, the purchase order and the description.
Record DistinctCustomerPart() {
  // FECHA_ORDEN_COMPRA is the clock's day because the header has a purchase order. With an empty
  // one it turns NULL (see the update test).
  return {
      {"CLAVE_CLIENTE", "C-0003"}, {"CLIENTE_ID", "3"},
      {"DIR_CLI_ID", "4"},         {"DIR_CONSIG_ID", "4"},
      {"ALMACEN_ID", "23"},        {"MONEDA_ID", "24"},
      {"COND_PAGO_ID", "25"},      {"VENDEDOR_ID", "26"},
      {"VIA_EMBARQUE_ID", "27"},   {"FECHA_ORDEN_COMPRA", "05/03/2024"}};  // the test clock's day
}

TEST_F(SalesDocumentWriterTest, ANewHeaderGetsEveryColumnFromItsValues) {
  // A new order takes series A's next folio, so counter 1 goes from 15 to 16 inside the
  // transaction.
  const int id = NewHeaderId(DistinctHeader());
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(folio_, "A00000015");
  EXPECT_EQ(Counter(1), "16");
  // Amounts and percentages start at 0, and the `nulls` columns are left unset.
  const Record zeros = {{"TIPO_CAMBIO", "0"},     {"DSCTO_PCTJE", "0"},
                        {"DSCTO_IMPORTE", "0"},   {"IMPORTE_NETO", "0"},
                        {"FLETES", "0"},          {"OTROS_CARGOS", "0"},
                        {"TOTAL_IMPUESTOS", "0"}, {"TOTAL_RETENCIONES", "0"},
                        {"PESO_EMBARQUE", "0"},   {"PCTJE_DSCTO_PPAG", "0"},
                        {"PCTJE_COMIS", "0"},     {"IMPORTE_COBRO", "0"}};
  Record nulls;
  for (const char* column :
       {"FOLIO_RECIBO_MERCANCIA", "FECHA_RECIBO_MERCANCIA", "FECHA_DSCTO_PPAG", "DESCRIPCION_COBRO",
        "IMPUESTO_SUSTITUIDO_ID", "IMPUESTO_SUSTITUTO_ID", "MODALIDAD_FACTURACION",
        "FECHA_HORA_ENVIO", "EMAIL_ENVIO", "CFD_ENVIO_ESPECIAL", "USUARIO_AUT_CREACION",
        "USUARIO_AUT_MODIF", "USUARIO_CANCELACION", "FECHA_HORA_CANCELACION",
        "USUARIO_AUT_CANCELACION"}) {
    nulls[column] = "<null>";
  }
  // The layers are merged with With, so a later layer replaces an earlier one's value. DESCRIPCION
  // holds 190 'd' and 10 'ñ', so the 209-character text is cut to 200 characters. FECHA is the
  // database's current date. The stamp columns become "<now>" through Stamped.
  const Record expected = With(With(With(zeros, nulls), DistinctCustomerPart()),
                               {{"DOCTO_VE_ID", std::to_string(id)},
                                {"TIPO_DOCTO", "P"},
                                {"SUBTIPO_DOCTO", "N"},
                                {"SUCURSAL_ID", "1"},  // the head office "Matriz"
                                {"FOLIO", "A00000015"},
                                {"FECHA", Pending("SELECT CURRENT_DATE AS V FROM RDB$DATABASE")},
                                {"FECHA_VIGENCIA_ENTREGA", "24/12/2026"},
                                {"ORDEN_COMPRA", "OC-77"},
                                {"DESCRIPCION", std::string(190, 'd') + "ññññññññññ"},
                                {"USUARIO_CREADOR", "TARV_VENTAS"},
                                {"USUARIO_ULT_MODIF", "TARV_VENTAS"},
                                {"ESTATUS", "P"},
                                {"TIPO_DSCTO", "P"},
                                {"APLICADO", "N"},
                                {"FORMA_EMITIDA", "N"},
                                {"CONTABILIZADO", "N"},
                                {"ACREDITAR_CXC", "N"},
                                {"ES_CFD", "N"},
                                {"ENVIADO", "N"},
                                {"CFDI_CERTIFICADO", "N"},
                                {"SISTEMA_ORIGEN", "VE"},
                                {"CARGAR_SUN", "S"},
                                {"FECHA_HORA_CREACION", "<now>"},
                                {"FECHA_HORA_ULT_MODIF", "<now>"}});
  // Differences returns "" only when every column of the row matches `expected`.
  EXPECT_EQ(
      Differences(Stamped(Header(id), {"FECHA_HORA_CREACION", "FECHA_HORA_ULT_MODIF"}), expected),
      "");
}

TEST_F(SalesDocumentWriterTest, EmptyDateAndPurchaseOrderAreNull) {
  // Customer 5 has no principal address, so both address ids are 0, not NULL. A seller id of 0 is
  // stored as NULL, while branch 2 and route 2 are kept.
  SalesHeader h = OrderHeader();
  h.cliente_id = 5;  // without a principal address
  h.suc_id = 2;
  h.vendedor_id = 0;
  h.via_embarque_id = 2;
  const int id = NewHeaderId(h);
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(
      PendingRow(
          "SELECT SUCURSAL_ID, DIR_CLI_ID, DIR_CONSIG_ID, FECHA_VIGENCIA_ENTREGA, ORDEN_COMPRA, "
          "FECHA_ORDEN_COMPRA, VENDEDOR_ID, VIA_EMBARQUE_ID FROM DOCTOS_VE WHERE DOCTO_VE_ID = " +
          std::to_string(id)),
      (Strings{"2", "0", "0", "<null>", "<null>", "<null>", "<null>", "2"}));
}

TEST_F(SalesDocumentWriterTest, HeaderFailures) {
  struct Case {
    const char* what;
    const char* seed;  // committed before the attempt
    SalesHeader header;
    const char* error;
    Status::Kind kind;
  };
  SalesHeader bad_date = OrderHeader();
  bad_date.fecha_vigencia_entrega = "31/02/2026";
  SalesHeader discontinued = OrderHeader();
  discontinued.cliente_id = 6;
  SalesHeader missing_series = OrderHeader();
  missing_series.serie = "ZZ";
  SalesHeader duplicate = OrderHeader();
  duplicate.serie = "AB";
  SalesHeader fallback = OrderHeader();
  fallback.serie = "";
  fallback.almacen_id = 3;
  // "duplicate": the seeded document already holds AB0000007, the folio series AB gives next.
  // "fallback series": counter 4 was deleted, so an empty series at warehouse 3 finds no series
  // "P". "head office": the branch is renamed, so no branch named Matriz is left.
  const Case cases[] = {
      {"date", "", bad_date, "Error en la fecha de entrega.", Status::Kind::kRefused},
      {"status", "", discontinued, "El cliente está dado de baja.", Status::Kind::kRefused},
      {"series", "", missing_series, "Serie: No existe la serie ZZ.", Status::Kind::kRefused},
      {"duplicate",
       "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) VALUES (9001, 'P', 'AB0000007', 2)",
       duplicate, "Existe Serie: Ya existe un documento con el folio AB0000007",
       Status::Kind::kAlreadyExists},
      {"fallback series", "DELETE FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 4", fallback,
       "Serie: No existe la serie P.", Status::Kind::kRefused},
      {"head office", "UPDATE SUCURSALES SET NOMBRE = 'Central' WHERE SUCURSAL_ID = 1",
       OrderHeader(),
       "No es posible generar el documento, no existe la sucursal Matriz en Microsip.",
       Status::Kind::kRefused},
  };
  // The same failures whether the folio is taken with the header or before the commit.
  for (const Case& c : cases) {
    // Seeds are committed and add up across the cases. The rename comes last, so the earlier cases
    // still find the head office.
    if (*c.seed != '\0') Seed(c.seed);
    // Each failure must look the same whether the folio is taken with the header or just before
    // the commit.
    for (const FolioTiming timing : {FolioTiming::kAtHeader, FolioTiming::kBeforeCommit}) {
      SCOPED_TRACE(std::string(c.what) +
                   (timing == FolioTiming::kAtHeader ? " at the header" : " before the commit"));
      Restart();
      SalesHeader h = c.header;
      h.folio_timing = timing;
      EXPECT_EQ(NewHeaderId(h), 0);
      EXPECT_EQ(error_, c.error);
      EXPECT_EQ(kind_, c.kind);
    }
  }
  // Restart rolled back the earlier attempts, so this reads the pending state after the head
  // office case. Counter 1 still at 15 shows that the failed header took no number.
  EXPECT_EQ(Counter(1), "15") << "no folio is taken before the head office is found";
}

TEST_F(SalesDocumentWriterTest, AnOrderTakesItsFolioJustBeforeTheCommit) {
  SalesHeader h = OrderHeader();
  h.folio_timing = FolioTiming::kBeforeCommit;
  const int id = NewHeaderId(h);
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(folio_, "A00000015") << "the folio the series would give now";
  const std::string header_folio =
      "SELECT FOLIO AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = " + std::to_string(id);
  EXPECT_EQ(Pending(header_folio), StandInFolio(id));
  EXPECT_EQ(Counter(1), "15") << "the counter is not touched yet";

  EXPECT_EQ(TakenFolio(), "A00000015");
  EXPECT_EQ(error_, "");
  EXPECT_EQ(Pending(header_folio), "A00000015");
  EXPECT_EQ(Counter(1), "16");
}

TEST_F(SalesDocumentWriterTest, AFolioTakenMeanwhileWithoutTheCounterFailsTheDocument) {
  SalesHeader h = OrderHeader();
  h.folio_timing = FolioTiming::kBeforeCommit;
  ASSERT_GT(NewHeaderId(h), 0) << error_;
  Seed(
      "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) VALUES (9001, 'P', 'A00000015', 2)");
  // A document seeded meanwhile holds A00000015 while counter 1 is still 15, so taking that folio
  // would duplicate it.
  const Result<std::string> taken = writer_.TakeFolio();
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.status().kind(), Status::Kind::kAlreadyExists);
  EXPECT_EQ(taken.status().message(),
            "Existe Serie: Ya existe un documento con el folio A00000015");
}

TEST(StandInFolioTest, UniquePerDocumentAndUnlikeAnyFolioOfASeries) {
  EXPECT_EQ(StandInFolio(10001), "00002711~");
  EXPECT_EQ(StandInFolio(2147483647), "7FFFFFFF~");
  EXPECT_NE(StandInFolio(10001), StandInFolio(10002));
  EXPECT_EQ(StandInFolio(10001).size(), 9u) << "the size of DOCTOS_VE.FOLIO";
}

TEST_F(SalesDocumentWriterTest, ALineGetsEveryColumnFromItsValues) {
  // 10 units at 75 less 5% give the total 712.5 (750 × 0.95), which is stored as given.
  // "[salto_linea]" in the notes becomes CRLF, and a CRLF is added at the end.
  SalesLine line = Line(501, 3, 2, 10);
  line.clave_art = "CINTA-03";
  line.precio_unitario = 75;
  line.descuento = 5;
  line.imp_total = 712.5;
  line.notas = "uno[salto_linea]dos";
  const int id = LineId(line);
  ASSERT_GT(id, 0) << error_;
  EXPECT_EQ(Differences(PendingRecord("DOCTOS_VE_DET", "DOCTO_VE_DET_ID = " + std::to_string(id)),
                        {{"DOCTO_VE_DET_ID", std::to_string(id)},
                         {"DOCTO_VE_ID", "501"},
                         {"CLAVE_ARTICULO", "CINTA-03"},
                         {"ARTICULO_ID", "3"},
                         {"UNIDADES", "10"},
                         {"UNIDADES_COMPROM", "4"},  // what warehouse 2 has
                         {"UNIDADES_SURT_DEV", "0"},
                         {"UNIDADES_A_SURTIR", "0"},
                         {"PRECIO_UNITARIO", "75"},
                         {"PCTJE_DSCTO", "5"},
                         {"DSCTO_ART", "0"},
                         {"PCTJE_DSCTO_CLI", "0"},
                         {"PCTJE_DSCTO_VOL", "0"},
                         {"PCTJE_DSCTO_PROMO", "0"},
                         {"PRECIO_TOTAL_NETO", "712.5"},
                         {"PCTJE_COMIS", "0"},
                         {"ROL", "N"},
                         {"NOTAS", "uno\r\ndos\r\n"},
                         {"POSICION", "5"}}),  // after the quote's four lines
            "");
}

TEST_F(SalesDocumentWriterTest, CommittedUnitsFollowThePreferencesAndNeverGoBelowZero) {
  struct Case {
    const char* what;
    const char* seed;
    int articulo_id;
    int almacen_id;
    double unidades;
    const char* committed;
  };
  // Units are committed only up to what the warehouse has. The committed units of the seeded line
  // (article 2, 5 units) leave 0 for article 2 in warehouse 1. When the registry accepts sales
  // without stock, all 10 are committed. With the preference row deleted, none are.
  const Case cases[] = {
      {"more than available", "", 3, 2, 10, "4"},
      {"less than available", "", 3, 2, 3, "3"},
      {"nothing available",
       "INSERT INTO DOCTOS_VE_DET (DOCTO_VE_DET_ID, DOCTO_VE_ID, ARTICULO_ID, UNIDADES, UNIDADES_COMPROM, ROL) "
       "VALUES (9101, 511, 2, 5, 5, 'N')",
       2, 1, 1, "0"},
      {"sales without stock", "UPDATE REGISTRY SET VALOR = 'S' WHERE NOMBRE = 'ACEPTAR_SIN_EXIS'",
       3, 2, 10, "10"},
      {"no commit preference", "DELETE FROM REGISTRY WHERE ELEMENTO_ID = 3", 3, 2, 10, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rolls back the previous case's line, so its committed units do not count against this one.
    Restart();
    if (*c.seed != '\0') Seed(c.seed);
    const int id = LineId(Line(501, c.articulo_id, c.almacen_id, c.unidades));
    ASSERT_GT(id, 0) << error_;
    EXPECT_EQ(Pending("SELECT UNIDADES_COMPROM AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_DET_ID = " +
                      std::to_string(id)),
              c.committed);
  }
}

TEST_F(SalesDocumentWriterTest, KitLinesRegisterTheirComponents) {
  // Two kits of article 6 become a line with role J and one component line per part, 2 of article
  // 1 and 4 of article 2. Component units are scaled by the kit quantity.
  const int kit = LineId(Line(501, 6, 1, 2));
  ASSERT_GT(kit, 0) << error_;
  const std::string kit_id = std::to_string(kit);
  EXPECT_EQ(Pending("SELECT ROL AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_DET_ID = " + kit_id), "J");
  EXPECT_EQ(
      Pending(
          "SELECT LIST(D.ARTICULO_ID || 'x' || D.UNIDADES, ',') AS V FROM SUB_MOVTOS_VE S JOIN DOCTOS_VE_DET D "
          "ON D.DOCTO_VE_DET_ID = S.SUB_MOVTO_VE_ID WHERE S.DOCTO_VE_DET_ID = " +
          kit_id),
      "1x2.00000,2x4.00000");

  // Article 4 is written as a plain line with role N and gets no component lines.
  const int stocked_kit = LineId(Line(501, 4, 1, 1));
  ASSERT_GT(stocked_kit, 0) << error_;
  EXPECT_EQ(Pending("SELECT ROL AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_DET_ID = " +
                    std::to_string(stocked_kit)),
            "N");
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM SUB_MOVTOS_VE WHERE DOCTO_VE_DET_ID = " +
                    std::to_string(stocked_kit)),
            "0");

  Seed("UPDATE ARTICULOS SET ES_JUEGO = 'S' WHERE ARTICULO_ID = 7");  // a kit without components
  // A line for a kit with no components is refused, so LineId gives 0 and the message is in
  // `error_`.
  EXPECT_EQ(LineId(Line(501, 7, 1, 1)), 0);
  EXPECT_NE(error_.find("El artículo no es un juego o no tiene componentes."), std::string::npos)
      << error_;
}

TEST_F(SalesDocumentWriterTest, TotalsMarkTheDocumentApplied) {
  // Lines of 2 and 1 units at price 10 give 20 + 10. AplicaDoctoVe sums them into IMPORTE_NETO =
  // 30 and sets APLICADO to S.
  const int id = NewHeaderId(OrderHeader());
  ASSERT_GT(id, 0) << error_;
  ASSERT_GT(LineId(Line(id, 3, 2, 2)), 0) << error_;
  ASSERT_GT(LineId(Line(id, 5, 1, 1)), 0) << error_;
  EXPECT_TRUE(writer_.AplicaDoctoVe(id, "N").ok());
  EXPECT_EQ(PendingRow("SELECT APLICADO, IMPORTE_NETO FROM DOCTOS_VE WHERE DOCTO_VE_ID = " +
                       std::to_string(id)),
            (Strings{"S", "30"}));
  // An unknown document is a failure here, unlike ActualizaPedido on an unknown id.
  const Status missing = writer_.AplicaDoctoVe(999999, "N");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("No existe el documento."), std::string::npos)
      << missing.message();
}

TEST_F(SalesDocumentWriterTest, EveryLineOfAThreeLineQuoteIsLinked) {
  // A quote of type C on series C, so it does not take the order's folio A00000015.
  SalesHeader quote_header = OrderHeader();
  quote_header.tipo_docto = "C";
  quote_header.serie = "C";
  const int quote = NewHeaderId(quote_header);
  ASSERT_GT(quote, 0) << error_;
  const int order = NewHeaderId(OrderHeader());
  ASSERT_GT(order, 0) << error_;
  std::vector<int> quote_lines;
  std::vector<int> order_lines;
  for (int articulo : {1, 2, 3}) {
    quote_lines.push_back(LineId(Line(quote, articulo, 1, 1)));
    order_lines.push_back(LineId(Line(order, articulo, 1, 1)));
  }
  // The quote's fourth line has no order line of the same article, so no line pair may be made for
  // it.
  LineId(Line(quote, 5, 1, 1));  // an article the order does not have

  // One DOCTOS_VE_LIGAS row links quote to order. Each quote line is paired with the order line of
  // the same article, and the quote's status becomes E.
  writer_.Crea_Ligas_Detalles(quote, order);
  const std::string link =
      Pending("SELECT DOCTO_VE_LIGA_ID AS V FROM DOCTOS_VE_LIGAS WHERE DOCTO_VE_FTE_ID = " +
              std::to_string(quote) + " AND DOCTO_VE_DEST_ID = " + std::to_string(order));
  ASSERT_NE(link, "<none>");
  std::string expected;
  // Builds the expected pairs "quote line>order line" in article order, joined by commas.
  for (std::size_t i = 0; i < quote_lines.size(); ++i) {
    expected +=
        (i ? "," : "") + std::to_string(quote_lines[i]) + ">" + std::to_string(order_lines[i]);
  }
  EXPECT_EQ(
      Pending("SELECT LIST(DOCTO_VE_DET_FTE_ID || '>' || DOCTO_VE_DET_DEST_ID, ',') AS V FROM "
              "(SELECT * FROM DOCTOS_VE_LIGAS_DET WHERE DOCTO_VE_LIGA_ID = " +
              link + " ORDER BY DOCTO_VE_DET_FTE_ID)"),
      expected);
  EXPECT_EQ(
      Pending("SELECT ESTATUS AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = " + std::to_string(quote)),
      "E");

  // Crea_Ligas on a pair already linked adds no second header link.
  writer_.Crea_Ligas(quote, order);
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM DOCTOS_VE_LIGAS WHERE DOCTO_VE_FTE_ID = " +
                    std::to_string(quote)),
            "1");
}

TEST_F(SalesDocumentWriterTest, HeaderLinkWithoutLines) {
  // A source id of 0 writes no link. For 501 → 511, a row with a generated id is written and quote
  // 501 is marked E.
  writer_.Crea_Ligas(0, 511);
  EXPECT_EQ(Pending("SELECT COUNT(*) AS V FROM DOCTOS_VE_LIGAS WHERE DOCTO_VE_DEST_ID = 511"), "0");
  writer_.Crea_Ligas(501, 511);
  EXPECT_EQ(
      PendingRow(
          "SELECT IIF(DOCTO_VE_LIGA_ID > 0, 'id', 'sin id'), DOCTO_VE_FTE_ID FROM DOCTOS_VE_LIGAS "
          "WHERE DOCTO_VE_DEST_ID = 511"),
      (Strings{"id", "501"}));
  EXPECT_EQ(Pending("SELECT ESTATUS AS V FROM DOCTOS_VE WHERE DOCTO_VE_ID = 501"), "E");
}

// The quote 501 rewritten: exactly the columns of the customer part change, every other column
// (type, folio, branch, status, totals, creator) stays.
TEST_F(SalesDocumentWriterTest, AHeaderUpdateRewritesItsColumnsAndKeepsEveryOther) {
  // The row before the update is the base. Only the columns in `rewritten` may change, and the
  // last modifier becomes SYSDBA rather than the creator.
  const Record before = Header(501);
  SalesHeader h = DistinctHeader();
  h.id_fol_cot = 501;
  h.fecha_vigencia_entrega = "01/01/2027";
  h.orden_compra = "OC-9";
  h.descripcion = "Cotización revisada";
  EXPECT_EQ(UpdatedId(h), 501);
  EXPECT_EQ(error_, "");
  const Record rewritten = With(DistinctCustomerPart(), {{"FECHA_VIGENCIA_ENTREGA", "01/01/2027"},
                                                         {"ORDEN_COMPRA", "OC-9"},
                                                         {"DESCRIPCION", "Cotización revisada"},
                                                         {"USUARIO_ULT_MODIF", "SYSDBA"},
                                                         {"FECHA_HORA_ULT_MODIF", "<now>"}});
  EXPECT_EQ(Differences(Stamped(Header(501), {"FECHA_HORA_ULT_MODIF"}), With(before, rewritten)),
            "");

  // No seller, route, date or purchase order: NULL.
  h.vendedor_id = 0;
  h.via_embarque_id = 0;
  h.fecha_vigencia_entrega = "";
  h.orden_compra = "";
  EXPECT_EQ(UpdatedId(h), 501);
  EXPECT_EQ(Differences(Stamped(Header(501), {"FECHA_HORA_ULT_MODIF"}),
                        With(before, With(rewritten, {{"VENDEDOR_ID", "<null>"},
                                                      {"VIA_EMBARQUE_ID", "<null>"},
                                                      {"FECHA_VIGENCIA_ENTREGA", "<null>"},
                                                      {"ORDEN_COMPRA", "<null>"},
                                                      {"FECHA_ORDEN_COMPRA", "<null>"}}))),
            "");

  // An id with no header still returns that id with no error, because updating zero rows is not
  // treated as a failure.
  h.id_fol_cot = 999999;
  EXPECT_EQ(UpdatedId(h), 999999) << "no document to update is no failure";
  // The discontinued customer is refused before any update, with kRefused and id 0.
  h.cliente_id = 6;
  EXPECT_EQ(UpdatedId(h), 0);
  EXPECT_EQ(error_, "El cliente está dado de baja.");
  EXPECT_EQ(kind_, Status::Kind::kRefused);
}

}  // namespace
}  // namespace tarv::rest
