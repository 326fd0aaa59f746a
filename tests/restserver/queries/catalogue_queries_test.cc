// The catalogue, price, discount, version, last-purchase and identifier methods over the test
// company, through HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "tests/restserver/queries/query_server.h"

namespace tarv::rest::testing {
namespace {

// Reply for a wrong access key. The same text also appears as the single error row, after a prefix
// that is usually the method name.
constexpr char kWrongKey[] = "La clave de autenticación es incorrecta.";
// Used as a customer name both in the arguments, sometimes padded with blanks, and in the expected
// replies.
constexpr char kAguila[] = "Ferretería El Águila";

// Each test runs on the test company of QueryServerTest plus the rows seeded in this constructor.
class CatalogueQueriesTest : public QueryServerTest {
 protected:
  // The VENDEDORES key points to element 1, which is also warehouse 1. GetAlmacenes expects it to
  // stay out of the reply, so keys are matched by table name as well as id.
  CatalogueQueriesTest() {
    // A key of another catalogue whose element id is also a warehouse id.
    Seed(
        "INSERT INTO CLAVES_CAT_SEC (CLAVE_CAT_SEC_ID, NOMBRE_TABLA, ELEM_ID, CLAVE) "
        "VALUES (4, 'VENDEDORES', 1, 'V-01')");
    // Names holding the characters that XML gives a meaning to.
    Seed("UPDATE ALMACENES SET NOMBRE = 'Bodega <Sur> & Cía' WHERE ALMACEN_ID = 3");
    // Article 9 has XML characters in its name, for the price-list case "a name with XML
    // characters".
    Seed(
        "INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ESTATUS, ES_JUEGO, ES_ALMACENABLE, "
        "UNIDAD_VENTA, CONTENIDO_UNIDAD_COMPRA, LINEA_ARTICULO_ID, SEGUIMIENTO) "
        "VALUES (9, 'Llave <10> & dado', 'A', 'N', 'S', 'PZA', 1, 1, 'N')");
    // Article 9 gets price 12.5 under price list 42. The price-list reply shows it as "12.5" under
    // the title "Precio de lista".
    Seed(
        "INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, "
        "PRECIO, MONEDA_ID) VALUES (13, 9, 42, 12.5, 1)");
  }
};

// Builds one warehouse element. The fields are inserted exactly as given, so callers pass text
// that is already escaped, such as the &lt;Sur&gt; name.
std::string Almacen(const std::string& nombre, const std::string& clave, const std::string& calle,
                    const std::string& colonia, const std::string& municipio,
                    const std::string& estado, const std::string& pais, const std::string& cp) {
  return CrLines({"<Almacen>", "<Nombre>" + nombre + "</Nombre>", "<Clave>" + clave + "</Clave>",
                  "<Direccion>" + calle + "</Direccion>", "<Colonia>" + colonia + "</Colonia>",
                  "<Municipio>" + municipio + "</Municipio>", "<Estado>" + estado + "</Estado>",
                  "<Pais>" + pais + "</Pais>", "<CodigoPostal>" + cp + "</CodigoPostal>",
                  "</Almacen>"});
}

// Expects one element per warehouse key. Almacén Norte appears twice, under NTE and NTE-2.
// Warehouse 3, which has no key or address, is still listed, with empty fields and its escaped
// name.
TEST_F(CatalogueQueriesTest, GetAlmacenes) {
  const std::string general = Almacen("Almacén General", "GRAL", "Av. Vallarta 1500", "Americana",
                                      "Guadalajara", "Jalisco", "México", "44160");
  // Almacén Norte repeats with only the key changing, so its fixed fields are set here once.
  auto norte = [](const std::string& clave) {
    return Almacen("Almacén Norte", clave, "Calz. Federalismo 800", "Atemajac", "Guadalajara",
                   "Jalisco", "México", "45190");
  };
  // Each case lists its name, the arguments, the expected reply and the error rows expected. An
  // empty {} means the call must log no error row.
  ExpectCases(
      "REST_GET_ALMACENES",
      {
          {"once per warehouse key, keys of other catalogues left out",
           {kAccessKey},
           "<Almacenes>\r" + general + norte("NTE") + norte("NTE-2") +
               Almacen("Bodega &lt;Sur&gt; &amp; Cía", "", "", "", "", "", "", "") + "</Almacenes>",
           {}},
          {"a wrong access key",
           {"Clave-Acceso-7"},
           kWrongKey,
           {std::string("REST_GET_ALMACENES: ") + kWrongKey}},
      });
}

// Arguments are key, article name and article id. An id above 0 is used instead of the name.
TEST_F(CatalogueQueriesTest, GetListasPrecios) {
  auto precio = [](const std::string& producto, const std::string& lista, const std::string& p) {
    return CrLines({"<ListaPrecio>", "<Producto>" + producto + "</Producto>",
                    "<TituloLista>" + lista + "</TituloLista>",
                    "<PrecioLista>" + p + "</PrecioLista>", "</ListaPrecio>"});
  };
  // The opening tag is followed by a bare CR, and the closing tag by nothing.
  auto reply = [](const std::string& precios) {
    return "<ListaPrecios>\r" + precios + "</ListaPrecios>";
  };
  // With no matching article, the reply still holds one ListaPrecio with empty fields. It is
  // written on a single line ending in CR, not in the CrLines layout.
  const std::string none = reply(
      "<ListaPrecio><Producto></Producto><TituloLista></TituloLista><PrecioLista></PrecioLista>"
      "</ListaPrecio>\r");
  // Used twice: once found by name, and once by id 3 with a different name, which shows the id
  // wins.
  const std::string cinta = reply(precio("Cinta métrica 5 m", "Mayoreo", "75"));
  ExpectCases("REST_GET_LISTAS_PRECIOS",
              {
                  {"by id",
                   {kAccessKey, "", 1},
                   reply(precio("Martillo de uña 16 oz", "Precio de lista", "150") +
                         precio("Martillo de uña 16 oz", "Mayoreo", "140")),
                   {}},
                  {"by name, trimmed", {kAccessKey, " Cinta métrica 5 m ", 0}, cinta, {}},
                  {"the id wins over the name", {kAccessKey, "Desarmador plano 1/4", 3}, cinta, {}},
                  {"a name that matches no article", {kAccessKey, "Serrucho", 0}, none, {}},
                  {"a negative id", {kAccessKey, "", -1}, none, {}},
                  {"a name with XML characters",
                   {kAccessKey, "Llave <10> & dado", 0},
                   reply(precio("Llave &lt;10&gt; &amp; dado", "Precio de lista", "12.5")),
                   {}},
                  {"a wrong access key",
                   {"", "", 1},
                   kWrongKey,
                   {std::string("REST_GET_LISTAS_PRECIOS: ") + kWrongKey}},
              });
}

// Arguments are key, customer name, article name, customer id, article id and units.
TEST_F(CatalogueQueriesTest, GetDescuentos) {
  const std::string prefix = "REST_GET_DESCUENTOS: ";
  // The message shows the article name and the id as they were passed, here "Serrucho" and 0.
  const std::string unknown_article =
      "El artículo Serrucho identificador 0 no está registrado en Microsip.";
  const std::string unknown_customer =
      "El cliente Cliente Fantasma no está registrado en Microsip.";
  // PorPromocion is fixed at 0 because every case expects it.
  auto reply = [](const std::string& cliente, const std::string& producto,
                  const std::string& unidades, const std::string& por_cliente,
                  const std::string& por_volumen, const std::string& vigente,
                  const std::string& precio, const std::string& nombre_precio) {
    return CrLines(
               {"<Descuentos>", "<Descuento>", "<NombreCliente>" + cliente + "</NombreCliente>",
                "<NombreProducto>" + producto + "</NombreProducto>",
                "<Unidades>" + unidades + "</Unidades>",
                "<PorCliente>" + por_cliente + "</PorCliente>", "<PorPromocion>0</PorPromocion>",
                "<PorVolumen>" + por_volumen + "</PorVolumen>",
                "<DescuentoVig>" + vigente + "</DescuentoVig>", "<Precio>" + precio + "</Precio>",
                "<NombrePrecio>" + nombre_precio + "</NombrePrecio>", "</Descuento>"}) +
           "</Descuentos>";
  };
  // The first case's figures fit the two discounts applied one after the other: 100 − 100 × 0.9 ×
  // 0.8 = 28. When the customer id is nonzero, the given name is echoed back unlooked, even
  // "Cliente Fantasma". An unknown customer's message replaces the article's, and a wrong key
  // comes before both.
  ExpectCases("REST_GET_DESCUENTOS",
              {
                  {"both by name; the discount procedure names the price",
                   {kAccessKey, std::string(" ") + kAguila + " ", " Cinta métrica 5 m ", 0, 0, 2.5},
                   reply(kAguila, "Cinta métrica 5 m", "2.5", "10", "20", "28", "75", "Mayoreo"),
                   {}},
                  {"by ids; no price name from the discount procedure: the customer's price",
                   {kAccessKey, "", "", 2, 2, 3},
                   reply("", "", "3", "15", "0", "15", "42", "Mayoreo"),
                   {}},
                  {"customer 0 with an empty name",
                   {kAccessKey, "", "Martillo de uña 16 oz", 0, 0, 1},
                   reply("", "Martillo de uña 16 oz", "1", "0", "0", "0", "150", "Precio de lista"),
                   {}},
                  {"a customer id keeps the name unlooked",
                   {kAccessKey, "Cliente Fantasma", "", 2, 4, 1.75},
                   reply("Cliente Fantasma", "", "1.75", "5", "0", "5", "80", "Mayoreo"),
                   {}},
                  {"names with XML characters",
                   {kAccessKey, "A&B <x>", "</NombreProducto>", 2, 4, 1},
                   reply("A&amp;B &lt;x&gt;", "&lt;/NombreProducto&gt;", "1", "5", "0", "5", "80",
                         "Mayoreo"),
                   {}},
                  {"an unknown article",
                   {kAccessKey, "", "Serrucho", 0, 0, 1},
                   unknown_article,
                   {prefix + unknown_article}},
                  {"an unknown customer replaces the article error",
                   {kAccessKey, "Cliente Fantasma", "Serrucho", 0, 0, 1},
                   unknown_customer,
                   {prefix + unknown_customer}},
                  {"a wrong access key with an unknown article",
                   {"CLAVE-ACCESO-7Q", "", "Serrucho", 0, 0, 1},
                   kWrongKey,
                   {prefix + kWrongKey}},
              });
}

// The error row for this method starts with "VERSION: ", not with the method name.
TEST_F(CatalogueQueriesTest, GetConsultarVersion) {
  // The reply ends with a CR after its closing tag, unlike the other replies here.
  ExpectCases(
      "REST_GET_CONSULTAR_VERSION",
      {
          {"the version", {kAccessKey}, "<Version>\r<Numero>V2.02.10</Numero>\r</Version>\r", {}},
          {"a wrong access key", {"x"}, kWrongKey, {std::string("VERSION: ") + kWrongKey}},
      });
}

// Arguments are key, article name and article id, as for the price lists.
TEST_F(CatalogueQueriesTest, GetInfoArticulo) {
  const std::string prefix = "REST_GET_INFOARTICULO: ";
  const std::string unknown_article =
      "El artículo Serrucho identificador 0 no está registrado en Microsip.";
  // The same date fills both the last-entry and the last-purchase field in every expected reply.
  auto reply = [](const std::string& date) {
    return "<Articulo>\r<Fecha_Ult_Ent>" + date + "</Fecha_Ult_Ent>\r<Fecha_Ult_Com>" + date +
           "</Fecha_Ult_Com>\r</Articulo>";
  };
  // Article 2 has been ordered but never bought, so both dates come back empty rather than as an
  // error.
  ExpectCases(
      "REST_GET_INFOARTICULO",
      {
          {"by id", {kAccessKey, "", 1}, reply("20/11/2026"), {}},
          {"by name, trimmed", {kAccessKey, " Martillo de uña 16 oz ", 0}, reply("20/11/2026"), {}},
          {"ordered but never bought", {kAccessKey, "", 2}, reply(""), {}},
          {"an unknown name",
           {kAccessKey, "Serrucho", 0},
           unknown_article,
           {prefix + unknown_article}},
          {"a wrong access key with an unknown article",
           {"", "Serrucho", 0},
           kWrongKey,
           {prefix + kWrongKey}},
      });
}

// Arguments are key, catalogue and name. The catalogue must be one of the three upper-case names
// exactly, so lower case, SQL text and an empty value are all refused. The name must match a
// stored name: a leading blank or SQL text finds nothing and returns an empty Identificador, while
// a trailing blank still matches.
TEST_F(CatalogueQueriesTest, GetIdentificador) {
  const std::string prefix = "REST_GET_IDENTIFICADOR: ";
  // Unlike the other refusals here, this message starts with "Error general:".
  const std::string unknown_catalogue =
      "Error general: El catálogo solicitado no existe. Valores permitidos: ALMACENES, "
      "ARTICULOS, CLIENTES.";
  ExpectCases(
      "REST_GET_IDENTIFICADOR",
      {
          {"a warehouse",
           {kAccessKey, "ALMACENES", "Almacén Norte"},
           "<Identificador>2</Identificador>",
           {}},
          {"an article",
           {kAccessKey, "ARTICULOS", "Cinta métrica 5 m"},
           "<Identificador>3</Identificador>",
           {}},
          {"a customer", {kAccessKey, "CLIENTES", kAguila}, "<Identificador>2</Identificador>", {}},
          {"a name with a leading blank",
           {kAccessKey, "ALMACENES", " Almacén Norte"},
           "<Identificador></Identificador>",
           {}},
          // Firebird ignores trailing blanks when it compares texts.
          {"a name with a trailing blank",
           {kAccessKey, "ALMACENES", "Almacén Norte "},
           "<Identificador>2</Identificador>",
           {}},
          {"a name that is SQL",
           {kAccessKey, "ARTICULOS", "x' OR '1'='1"},
           "<Identificador></Identificador>",
           {}},
          {"a catalogue in lower case",
           {kAccessKey, "articulos", "Cinta métrica 5 m"},
           unknown_catalogue,
           {prefix + unknown_catalogue}},
          {"a catalogue that is SQL",
           {kAccessKey, "ARTICULOS A; DELETE FROM ARTICULOS", "x"},
           unknown_catalogue,
           {prefix + unknown_catalogue}},
          {"no catalogue", {kAccessKey, "", "x"}, unknown_catalogue, {prefix + unknown_catalogue}},
          {"a wrong access key", {"Clave", "ARTICULOS", "x"}, kWrongKey, {prefix + kWrongKey}},
      });
}

}  // namespace
}  // namespace tarv::rest::testing
