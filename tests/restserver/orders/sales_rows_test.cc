// The rows an order and a quote write, compared with what their items resolve: the header columns
// the pass decides, the line, the free fields and the QXTARV_PEDIDOS row, each whole. Every id the
// item resolves is an id of its own, so that a value in the wrong column shows.
#include <string>

#include <gtest/gtest.h>

#include "tests/restserver/orders/orders_test_support.h"
#include "tests/restserver/table_records.h"

namespace tarv::rest {
namespace {

using testing::ColumnsOf;
using testing::Differences;
using testing::FirstFolio;
using testing::Item;
using testing::Pedidos;
using testing::ReadRecord;
using testing::Record;

// Each row is seeded under a name whose case, accents or spacing differ from the item's ("avión",
// "yenes", " Bodega Ñandú ", " U-60 "), so a match must ignore case and trim spaces. Customer 60
// uses currency 51, and the item asks for 48.
constexpr const char* kSeeds[] = {
    "INSERT INTO VIAS_EMBARQUE (VIA_EMBARQUE_ID, NOMBRE) VALUES (47, 'Avión')",
    "INSERT INTO MONEDAS (MONEDA_ID, NOMBRE) VALUES (48, 'Yenes')",
    "INSERT INTO ALMACENES (ALMACEN_ID, NOMBRE) VALUES (49, 'Bodega Ñandú')",
    "INSERT INTO MONEDAS (MONEDA_ID, NOMBRE) VALUES (51, 'Soles')",
    "INSERT INTO CONDICIONES_PAGO (COND_PAGO_ID, NOMBRE) VALUES (52, '45 días')",
    "INSERT INTO VENDEDORES (VENDEDOR_ID, NOMBRE) VALUES (53, 'Noé Ibarra')",
    "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE, ESTATUS, MONEDA_ID, COND_PAGO_ID, VENDEDOR_ID) "
    "VALUES (60, 'Cliente Único', 'A', 51, 52, 53)",
    "INSERT INTO DIRS_CLIENTES (DIR_CLI_ID, CLIENTE_ID, ES_DIR_PPAL) VALUES (61, 60, 'S')",
    "INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE_ID, CLAVE_CLIENTE, CLIENTE_ID, ROL_CLAVE_CLI_ID) "
    "VALUES (62, 'U-60', 60, 2)",
};

class SalesRowsTest : public testing::SalesCompanyTest {
 protected:
  // Seeds the rows before each test, so both tests start from the same ids.
  SalesRowsTest() {
    for (const char* sql : kSeeds) Seed(sql);
  }

  // An item of customer U-60 with `series`, every header value its own, and one line.
  std::string ItemOf(const std::string& series) {
    // Values are padded with spaces and the rows must hold them trimmed ("OC-55", "Pedido con ñ",
    // "R-1"); 2 units × 150 with a 5% discount gives the Importe of 285.
    return Pedidos(Item(
        "<Cliente><Clave> U-60 </Clave></Cliente>",
        "<Encabezado><Folio>" + series +
            "</Folio><ViaEmbarque>avión</ViaEmbarque><Moneda>yenes</Moneda>"
            "<Almacen> Bodega Ñandú </Almacen><FechaEntrega>" +
            ServerDate(10) +
            "</FechaEntrega><OrdenCompra> OC-55 </OrdenCompra><Descripcion> Pedido con ñ "
            "</Descripcion><Campos><Campo><Tipo>Texto</Tipo><Nombre>referencia WEB</Nombre>"
            "<Valor> R-1 </Valor></Campo></Campos></Encabezado>",
        "<Detalle><NombreArticulo>Martillo de uña 16 oz</NombreArticulo><Unidades>2</Unidades>"
        "<Precio>150</Precio><Descuento>5</Descuento><Importe>285</Importe><Notas>uno|dos</Notas>"
        "</Detalle>"));
  }

  // Reads in a transaction of its own and commits it, so only what the method committed is seen.
  Record CommittedRecord(const std::string& table, const std::string& where) {
    fb::Transaction reader(erp_);
    reader.Start();
    Record record = ReadRecord(reader, table, where);
    reader.Commit();
    return record;
  }

  // Checks the rows of the document `folio` of type `tipo`: its header columns, its one line and
  // its QXTARV_PEDIDOS row; gives its id.
  std::string ExpectDocument(const std::string& tipo, const std::string& folio,
                             const std::string& moneda_id) {
    // The document's id, looked up by type and folio; the other checks of this method use it as
    // their key.
    const std::string id = Committed("SELECT DOCTO_VE_ID AS V FROM DOCTOS_VE WHERE TIPO_DOCTO = '" +
                                     tipo + "' AND FOLIO = '" + folio + "'");
    const Record header = {{"TIPO_DOCTO", tipo},
                           {"FOLIO", folio},
                           {"SUCURSAL_ID", "1"},
                           {"CLAVE_CLIENTE", "U-60"},
                           {"CLIENTE_ID", "60"},
                           {"DIR_CLI_ID", "61"},
                           {"DIR_CONSIG_ID", "61"},
                           {"ALMACEN_ID", "49"},
                           {"MONEDA_ID", moneda_id},
                           {"COND_PAGO_ID", "52"},
                           {"VENDEDOR_ID", "53"},
                           {"VIA_EMBARQUE_ID", "47"},
                           {"FECHA_VIGENCIA_ENTREGA", ServerDateAsRead(10)},
                           {"ORDEN_COMPRA", "OC-55"},
                           {"DESCRIPCION", "Pedido con ñ"},
                           {"USUARIO_CREADOR", "SYSDBA"},
                           {"ESTATUS", "P"},
                           {"APLICADO", "S"}};
    // ColumnsOf keeps only the listed columns of the written row, so columns the pass does not
    // decide are left out of the comparison.
    const Record written = CommittedRecord("DOCTOS_VE", "DOCTO_VE_ID = " + id);
    EXPECT_EQ(Differences(ColumnsOf(written, header), header), "");
    // Assumes the document has exactly one line; Committed gives a single value.
    const std::string line_id =
        Committed("SELECT DOCTO_VE_DET_ID AS V FROM DOCTOS_VE_DET WHERE DOCTO_VE_ID = " + id);
    // The line row is compared whole, so every one of its columns must match; the notes "uno|dos"
    // come back with each part as its own line ending in "\r\n".
    EXPECT_EQ(Differences(CommittedRecord("DOCTOS_VE_DET", "DOCTO_VE_DET_ID = " + line_id),
                          {{"DOCTO_VE_DET_ID", line_id},
                           {"DOCTO_VE_ID", id},
                           {"CLAVE_ARTICULO", "MART-01"},
                           {"ARTICULO_ID", "1"},
                           {"UNIDADES", "2"},
                           {"UNIDADES_COMPROM", "0"},  // the new warehouse holds none
                           {"UNIDADES_SURT_DEV", "0"},
                           {"UNIDADES_A_SURTIR", "0"},
                           {"PRECIO_UNITARIO", "150"},
                           {"PCTJE_DSCTO", "5"},
                           {"DSCTO_ART", "0"},
                           {"PCTJE_DSCTO_CLI", "0"},
                           {"PCTJE_DSCTO_VOL", "0"},
                           {"PCTJE_DSCTO_PROMO", "0"},
                           {"PRECIO_TOTAL_NETO", "285"},
                           {"PCTJE_COMIS", "0"},
                           {"ROL", "N"},
                           {"NOTAS", "uno\r\ndos\r\n"},
                           {"POSICION", "1"}}),
              "");
    // The QXTARV_PEDIDOS row is keyed by the document id and holds the folio, the trimmed purchase
    // order and a fixed creation stamp.
    EXPECT_EQ(Differences(CommittedRecord("QXTARV_PEDIDOS", "PEDIDO_ID = " + id),
                          {{"PEDIDO_ID", id},
                           {"FOLIO_MICROSIP", folio},
                           {"FECHA_HORA_CREACION", "05/03/2024 14:07:09"},
                           {"ORDEN_COMPRA", "OC-55"}}),
              "");
    return id;
  }

  // The server's date moved by `days`, as a DATE column reads.
  std::string ServerDateAsRead(int days) {
    // The date comes from FECHA_SERVIDOR, so it matches the server's date and not the test's; it
    // stays empty if that table has no row.
    fb::Transaction reader(erp_);
    reader.Start();
    std::string date;
    {
      // The inner scope closes the statement before the commit.
      fb::Statement statement(reader, "SELECT DATEADD(" + std::to_string(days) +
                                          " DAY TO FECHA) AS D FROM FECHA_SERVIDOR");
      statement.Open();
      if (statement.Fetch()) date = statement.GetText("D");
    }
    reader.Commit();
    return date;
  }
};

TEST_F(SalesRowsTest, AnOrderWritesWhatItsItemResolves) {
  // Series "AB" is padded to a 9-character folio: AB followed by 7 digits, as C followed by 8
  // digits is in the quote test.
  const std::string reply = Order(ItemOf("AB"));
  ASSERT_EQ(FirstFolio(reply), "AB0000007") << reply;
  const std::string id = ExpectDocument("P", "AB0000007", "48");  // the header's currency
  // Only the Texto field named "referencia WEB" fills a column, REFERENCIA_WEB, trimmed to "R-1";
  // the other free columns stay null.
  EXPECT_EQ(Differences(CommittedRecord("LIBRES_PED_VE", "DOCTO_VE_ID = " + id),
                        {{"DOCTO_VE_ID", id},
                         {"REFERENCIA_WEB", "R-1"},
                         {"COSTO_ENVIO", "<null>"},
                         {"FECHA_PROMESA", "<null>"},
                         {"FACTURAR", "<null>"},
                         {"CANAL", "<null>"}}),
            "");
}

TEST_F(SalesRowsTest, AQuoteWritesWhatItsItemResolves) {
  // The same item as a quote of series "C"; its document takes currency 51 from the customer and
  // not 48 from the header.
  const std::string reply = Quote(ItemOf("C"));
  ASSERT_EQ(FirstFolio(reply), "C00000001") << reply;
  ExpectDocument("C", "C00000001", "51");  // the customer's currency
}

}  // namespace
}  // namespace tarv::rest
