// The stock methods over the test company, through HTTP on 127.0.0.1: available stock by article
// key, stock detail by article id list and for one article.
#include <gtest/gtest.h>

#include <string>

#include "tests/restserver/queries/query_server.h"

namespace tarv::rest::testing {
namespace {

// Names of two seeded articles, as the replies print them in each stock block.
constexpr char kMartillo[] = "Martillo de uña 16 oz";
constexpr char kCinta[] = "Cinta métrica 5 m";
// The reply to a wrong access key. It is also the only error row that such a call writes.
constexpr char kWrongKey[] = "La clave de autenticación es incorrecta.";

// The stock block for a warehouse that gives no data. It is written on a single line with one CR
// at the end, unlike Block, which ends each element with CR.
constexpr char kEmptyBlock[] =
    "<Existencia><ClaveAlmacen></ClaveAlmacen><NombreArticulo></NombreArticulo><Localizacion>"
    "</Localizacion><Maximo></Maximo><Minimo></Minimo><Reorder></Reorder><Existencia></Existencia>"
    "<Comprometida></Comprometida><Disponible></Disponible><UltimoCosto></UltimoCosto></Existencia>"
    "\r";

// The article's location and stock levels in one warehouse; empty strings give empty elements.
struct Levels {
  std::string localizacion, maximo, minimo, reorden;
};
// Stock on hand, committed and available, as the reply prints them.
struct Stock {
  std::string actual, comprometida, disponible;
};

// The expected stock block for one warehouse: twelve lines, each ended by CR, with the inner
// Existencia holding stock on hand.
std::string Block(const std::string& key, const std::string& name, const Levels& levels,
                  const Stock& stock, const std::string& last_cost) {
  return CrLines(
      {"<Existencia>", "<ClaveAlmacen>" + key + "</ClaveAlmacen>",
       "<NombreArticulo>" + name + "</NombreArticulo>",
       "<Localizacion>" + levels.localizacion + "</Localizacion>",
       "<Maximo>" + levels.maximo + "</Maximo>", "<Minimo>" + levels.minimo + "</Minimo>",
       "<Reorder>" + levels.reorden + "</Reorder>", "<Existencia>" + stock.actual + "</Existencia>",
       "<Comprometida>" + stock.comprometida + "</Comprometida>",
       "<Disponible>" + stock.disponible + "</Disponible>",
       "<UltimoCosto>" + last_cost + "</UltimoCosto>", "</Existencia>"});
}

// The hammer in the keyed warehouses: levels only in warehouse 1 (GRAL); warehouse 2 has two keys.
const Levels kHammerLevels{"A-01-03", "50", "5", "10"};
// Warehouse 1 holds 12.5 and warehouse 2 holds 7, and both of warehouse 2's keys show the same 7.
// The article total in ExistenciaArticulos is 12.5 + 7 = 19.5, so warehouse 2 is counted once.
const Stock kHammerGral{"12.5", "0", "12.5"}, kHammerNorte{"7", "0", "7"};

// A document of article keys, one item per key.
std::string Articulos(std::initializer_list<std::string> keys) {
  // Keys are inserted without escaping, so a case needing XML characters passes entity text
  // itself, such as "A&amp;B&lt;9&gt;".
  std::string xml = "<Articulos>";
  for (const std::string& key : keys) xml += "<Articulo><Clave>" + key + "</Clave></Articulo>";
  return xml + "</Articulos>";
}

class StockQueriesTest : public QueryServerTest {
 protected:
  // These rows are seeded after the base constructor has started the server. They are read from
  // the database when each call runs, so they are visible to every case.
  StockQueriesTest() {
    // A purchase price of the hammer from a second supplier: older and cheaper than the others,
    // yet the last one entered, so its cost is the last cost.
    Seed(
        "INSERT INTO PRECIOS_COMPRA (PRECIO_COMPRA_ID, ARTICULO_ID, PROVEEDOR_ID, PRECIO, FECHA) "
        "VALUES (4, 1, 2, 90.75, '2026-01-15')");
    // An article whose name and key hold the characters that XML gives a meaning to.
    Seed(
        "INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ESTATUS, ES_JUEGO, ES_ALMACENABLE, "
        "UNIDAD_VENTA, CONTENIDO_UNIDAD_COMPRA, LINEA_ARTICULO_ID, SEGUIMIENTO) "
        "VALUES (9, 'Llave <10> & dado', 'A', 'N', 'S', 'PZA', 1, 1, 'N')");
    // Gives article 9 the key A&B<9> under key role 17, so a lookup by key can find it.
    Seed(
        "INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO_ID, CLAVE_ARTICULO, ARTICULO_ID, "
        "ROL_CLAVE_ART_ID) VALUES (10, 'A&B<9>', 9, 17)");
  }
};

// Arguments are the article document, then the access key. Every item gets its own reply element,
// and each failing item adds one log row.
TEST_F(StockQueriesTest, ExistenciaArticulos) {
  // Every error row starts with the method name and ": ".
  const std::string prefix = "REST_EXISTENCIA_ARTICULOS: ";
  // A key over twenty characters: the message already carries the key, so its row holds the
  // message alone.
  const std::string too_long =
      "ABCDEFGHIJKLMNOPQRSTU La clave del artículo excede el tamaño permitido.";
  // For an unknown key, the row is the key, " - " and this message, while the reply's Error
  // element holds the message alone.
  const std::string unknown = "La clave del artículo no se encuentra registrada en Microsip";
  // Twenty characters that are two bytes each in UTF-8. The length limit does not refuse them, so
  // the lookup runs and the key is simply unknown.
  const std::string twenty_enes = "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ";
  auto item = [](const std::string& key, const std::string& number) {
    // A found key: its key and total stock, with no Error element.
    return CrLines({"<Articulo>", "<Clave>" + key + "</Clave>",
                    "<Existencia>" + number + "</Existencia>", "</Articulo>"});
  };
  auto error_item = [](const std::string& key, const std::string& error) {
    // A failing item always reports stock 0 and its message in Error. The key is empty when none
    // could be read.
    return CrLines({"<Articulo>", "<Clave>" + key + "</Clave>", "<Existencia>0</Existencia>",
                    "<Error>" + error + "</Error>", "</Articulo>"});
  };
  // The closing root tag ends the reply with no CR after it.
  auto reply = [](const std::string& items) { return "<Articulos>\r" + items + "</Articulos>"; };
  // Keys and the access key are trimmed of blanks and tabs. Comments, stray text and other
  // elements among the items are skipped. An element inside Clave gives an empty key. An entity
  // key is decoded for the lookup and escaped again in the reply, but its row holds the decoded
  // text. An empty body and a document with another root each get a single message. The access key
  // comparison is case sensitive, and a wrong key stops the call before any article is read.
  ExpectCases(
      "REST_EXISTENCIA_ARTICULOS",
      {
          {"stock of every warehouse, as a shortest number",
           {Articulos({"MART-01", "DES-02"}), kAccessKey},
           reply(item("MART-01", "19.5") + item("DES-02", "3")),
           {}},
          {"blanks around the key and the access key",
           {Articulos({" \tCINTA-03 "}), std::string(" ") + kAccessKey + " "},
           reply(item("CINTA-03", "4")),
           {}},
          {"a key of 21 characters, among good ones",
           {Articulos({"DES-02", "ABCDEFGHIJKLMNOPQRSTU", "CINTA-03"}), kAccessKey},
           reply(item("DES-02", "3") + error_item("ABCDEFGHIJKLMNOPQRSTU", too_long) +
                 item("CINTA-03", "4")),
           {prefix + too_long}},
          {"20 characters of two bytes each are not too long",
           {Articulos({twenty_enes}), kAccessKey},
           reply(error_item(twenty_enes, unknown)),
           {prefix + twenty_enes + " - " + unknown}},
          {"an unknown key",
           {Articulos({"NADA-99"}), kAccessKey},
           reply(error_item("NADA-99", unknown)),
           {prefix + "NADA-99 - " + unknown}},
          {"an empty and a missing key",
           {"<Articulos><Articulo><Clave> </Clave></Articulo><Articulo/></Articulos>", kAccessKey},
           reply(error_item("", "Ingrese la clave del artículo.") +
                 error_item("", "Ingrese la clave del artículo.")),
           {prefix + "Ingrese la clave del artículo.", prefix + "Ingrese la clave del artículo."}},
          {"a key holding an element",
           {"<Articulos><Articulo><Clave><b>MART-01</b></Clave></Articulo></Articulos>",
            kAccessKey},
           reply(error_item("", "La clave del articulo es incorrecta.")),
           {prefix + "La clave del articulo es incorrecta."}},
          {"a comment, stray text and another element among the items",
           {"<Articulos><!-- pedido 7 -->suelto<Otro>x</Otro><Articulo><Clave>DES-02</Clave>"
            "</Articulo><!-- fin --></Articulos>",
            kAccessKey},
           reply(item("DES-02", "3")),
           {}},
          {"a stored key with XML characters",
           {Articulos({"A&amp;B&lt;9&gt;"}), kAccessKey},
           reply(item("A&amp;B&lt;9&gt;", "0")),
           {}},
          {"an unknown key that tries to close the element",
           {Articulos({"&lt;/Clave&gt;&lt;Clave&gt;X"}), kAccessKey},
           reply(error_item("&lt;/Clave&gt;&lt;Clave&gt;X", unknown)),
           {prefix + "</Clave><Clave>X - " + unknown}},
          {"no document", {"", kAccessKey}, "XML Incorrecto.", {prefix + "XML Incorrecto."}},
          {"a document of another kind",
           {"<Pedidos><Pedido/></Pedidos>", kAccessKey},
           "El XML recibido no es válido.",
           {prefix + "El XML recibido no es válido."}},
          {"a wrong access key with an unknown article",
           {Articulos({"NADA-99"}), "clave-acceso-7q"},
           kWrongKey,
           {prefix + kWrongKey}},
      });
}

// An unclosed document makes the XML parser fail. The parser's message is not fixed, so the test
// checks only the "Error general: " start and a non-empty rest, and the one row is the prefix plus
// the whole reply.
TEST_F(StockQueriesTest, ExistenciaArticulosTextThatIsNotXml) {
  const std::string reply =
      Call("REST_EXISTENCIA_ARTICULOS", {"<Articulos><Articulo>", kAccessKey});
  // The reply must start with this prefix and hold more text after it.
  EXPECT_TRUE(reply.starts_with("Error general: ")) << reply;
  EXPECT_GT(reply.size(), std::string("Error general: ").size());
  EXPECT_EQ(ErrorRows(), std::vector<std::string>{"REST_EXISTENCIA_ARTICULOS: " + reply});
}

// Arguments are the access key, a warehouse key (empty for every keyed warehouse), and a document
// whose Clave values are article ids. Each item gives one Articulo holding a block for each
// warehouse that answers.
TEST_F(StockQueriesTest, ExistenciasMultiples) {
  const std::string prefix = "REST_EXISTENCIAS_MULTIPLES: ";
  // An item that names no article gives "<Articulo>\r</Articulo>\r", with no blocks inside.
  auto article = [](const std::string& blocks) {
    return "<Articulo>\r" + blocks + "</Articulo>\r";
  };
  auto reply = [](const std::string& articles) {
    return "<Existencias>\r" + articles + "</Existencias>";
  };
  // The last cost 90.75 comes from the seeded purchase price id 4, which is cheaper and older than
  // the others. Warehouse 2 answers once per key, NTE and NTE-2, with the same stock. Ids are
  // trimmed, so " 3 " finds the tape. An unknown warehouse key gives kEmptyBlock inside the item.
  // "x", 999, "", -1 and 1.5 name no article. Article 9's name comes out escaped, and having no
  // purchases it has an empty last cost.
  ExpectCases(
      "REST_EXISTENCIAS_MULTIPLES",
      {
          {"every keyed warehouse; last cost from the highest purchase price id",
           {kAccessKey, "", Articulos({"1"})},
           reply(article(Block("GRAL", kMartillo, kHammerLevels, kHammerGral, "90.75") +
                         Block("NTE", kMartillo, {}, kHammerNorte, "90.75") +
                         Block("NTE-2", kMartillo, {}, kHammerNorte, "90.75"))),
           {}},
          {"the warehouse of a key; an article never bought has no last cost",
           {kAccessKey, " NTE ", Articulos({"1", " 3 "})},
           reply(article(Block("NTE", kMartillo, {}, kHammerNorte, "90.75")) +
                 article(Block("NTE", kCinta, {}, {"4", "0", "4"}, ""))),
           {}},
          {"an unknown warehouse key gives the empty block",
           {kAccessKey, "ZZZ", Articulos({"2"})},
           reply(article(kEmptyBlock)),
           {}},
          {"items that name no article stay empty",
           {kAccessKey, "GRAL", Articulos({"x", "999", "", "-1", "1.5"})},
           reply(article("") + article("") + article("") + article("") + article("")),
           {}},
          {"a comment and stray text among the items",
           {kAccessKey, "GRAL",
            "<Articulos><!-- lista -->texto<Articulo><Clave>2</Clave></Articulo></Articulos>"},
           reply(article(Block("GRAL", "Desarmador plano 1/4", {}, {"3", "0", "3"}, "30"))),
           {}},
          {"an article name with XML characters",
           {kAccessKey, "GRAL", Articulos({"9"})},
           reply(article(Block("GRAL", "Llave &lt;10&gt; &amp; dado", {}, {"0", "0", "0"}, ""))),
           {}},
          {"no document", {kAccessKey, "", ""}, "XML Incorrecto.", {prefix + "XML Incorrecto."}},
          {"a document of another kind",
           {kAccessKey, "", "<Clientes/>"},
           "El XML recibido no es válido.",
           {prefix + "El XML recibido no es válido."}},
          {"a wrong access key with an unknown warehouse",
           {"x", "ZZZ", Articulos({"1"})},
           kWrongKey,
           {prefix + kWrongKey}},
      });
}

// Arguments are the access key, warehouse key, article name, warehouse id and article id. An
// article id above zero selects the article; 0 looks it up by its trimmed, case-sensitive name.
// The block's NombreArticulo repeats the name as received, so the first case shows it empty.
TEST_F(StockQueriesTest, GetExistencias) {
  const std::string prefix = "REST_GET_EXISTENCIAS: ";
  // The message carries the trimmed name and the article id of the call, which is 0 here.
  const std::string unknown_article =
      "El artículo Serrucho identificador 0 no está registrado en Microsip.";
  // The warehouse message names the key as it was sent.
  const std::string unknown_warehouse = "El almacén ZZZ no está registrado en Microsip.";
  auto reply = [](const std::string& blocks) {
    return "<Existencias>\r" + blocks + "</Existencias>";
  };
  // A warehouse id above zero wins over the key, but the key is still printed. A negative
  // warehouse id gives kEmptyBlock. An unknown warehouse key is reported even when the article is
  // also unknown. A negative article id answers with the raw JSON holding two empty strings and
  // writes no row. An empty access key is wrong.
  ExpectCases(
      "REST_GET_EXISTENCIAS",
      {
          {"by id in every keyed warehouse, with the name as received",
           {kAccessKey, "", "", 0, 1},
           reply(Block("GRAL", "", kHammerLevels, kHammerGral, "90.75") +
                 Block("NTE", "", {}, kHammerNorte, "90.75") +
                 Block("NTE-2", "", {}, kHammerNorte, "90.75")),
           {}},
          {"by exact name in the warehouse of a key",
           {kAccessKey, " GRAL ", std::string(" ") + kMartillo + " ", 0, 0},
           reply(Block("GRAL", kMartillo, kHammerLevels, kHammerGral, "90.75")),
           {}},
          {"by warehouse id, never bought",
           {kAccessKey, "", "Cinta", 2, 3},
           reply(Block("", "Cinta", {}, {"4", "0", "4"}, "")),
           {}},
          {"the warehouse id wins over the key, which is still shown",
           {kAccessKey, "GRAL", "Cinta", 2, 3},
           reply(Block("GRAL", "Cinta", {}, {"4", "0", "4"}, "")),
           {}},
          {"a negative warehouse id gives the empty block",
           {kAccessKey, "", "", -1, 1},
           reply(kEmptyBlock),
           {}},
          {"an unknown name",
           {kAccessKey, "", " Serrucho ", 0, 0},
           unknown_article,
           {prefix + unknown_article}},
          {"a name that differs in case is unknown",
           {kAccessKey, "", "martillo de uña 16 oz", 0, 0},
           "El artículo martillo de uña 16 oz identificador 0 no está registrado en Microsip.",
           {prefix + "El artículo martillo de uña 16 oz identificador 0 no está registrado en "
                     "Microsip."}},
          {"an unknown warehouse key replaces the article error",
           {kAccessKey, "ZZZ", "Serrucho", 0, 0},
           unknown_warehouse,
           {prefix + unknown_warehouse}},
          {"an unknown warehouse key for a known article",
           {kAccessKey, "ZZZ", "", 0, 1},
           unknown_warehouse,
           {prefix + unknown_warehouse}},
          {"a name with XML characters",
           {kAccessKey, "GRAL", "<b>&", 0, 1},
           reply(Block("GRAL", "&lt;b&gt;&amp;", kHammerLevels, kHammerGral, "90.75")),
           {}},
          {"a negative article id reads nothing and sets no reply text",
           {kAccessKey, "", "", 0, -5},
           R"({"result":["",""]})",
           {}},
          {"a wrong access key with an unknown article",
           {"", "", "Serrucho", 0, 0},
           kWrongKey,
           {prefix + kWrongKey}},
      });
}

}  // namespace
}  // namespace tarv::rest::testing
