// What the platform receives: the service posts each document inside its
// JSON envelope, unchanged. The body must parse as JSON, and its "xml" member
// as XML carrying the values of the database.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "platform/firebird/statement.h"
#include "service/platform/platform_envelope.h"
#include "tests/service/builders/seeded_company.h"

namespace tarv::service::builders {
namespace {

// One checked value: how to build the document, the metodo its envelope is posted under, where the
// value sits in the XML, and the query that reads the same value from the database for comparison.
struct PostedValue {
  const char* what;
  // Gets the Builders and a string the build writes its error into; the test requires that string
  // to stay empty.
  std::function<std::string(Builders&, std::string&)> build;
  const char* metodo;
  const char* path;       // element path in the document, from its root
  const char* value_sql;  // one row, one column: the value as stored
  // When true, the stored value goes through TrimControlAndBlank before comparing; the key role
  // and free field cases compare it untouched.
  bool trimmed;           // the document carries the value trimmed
};

// The cases use values that JSON or XML must escape or could alter: accents, control characters 30
// and 31, markup, double quotes and line breaks.
std::vector<PostedValue> PostedValues() {
  // Each factory captures `id` by value, so the returned builder stays usable after the factory
  // call has returned.
  auto articulo = [](int id) {
    return [id](Builders& b, std::string& e) { return TextOf(b.BuildArticulos(id), e); };
  };
  auto cliente = [](int id) {
    return [id](Builders& b, std::string& e) { return TextOf(b.BuildClientes(id), e); };
  };
  auto cotizacion = [](int id) {
    return [id](Builders& b, std::string& e) { return TextOf(b.BuildCotizaciones(id), e); };
  };
  return {
      {"article name with an accent", articulo(1), "Productos", "Articulos/Articulo/Nombre",
       "SELECT NOMBRE FROM ARTICULOS WHERE ARTICULO_ID = 1", true},
      {"article notes with characters 30 and 31", articulo(1), "Productos",
       "Articulos/Articulo/Notas", "SELECT NOTAS_VENTAS FROM ARTICULOS WHERE ARTICULO_ID = 1",
       true},
      {"kit notes with markup", articulo(6), "Productos", "Articulos/Articulo/Notas",
       "SELECT NOTAS_VENTAS FROM ARTICULOS WHERE ARTICULO_ID = 6", true},
      {"alternate key role with an accent", articulo(1), "Productos",
       "Articulos/Articulo/Claves/Clave/RolClave",
       "SELECT NOMBRE FROM ROLES_CLAVES_ARTICULOS WHERE ROL_CLAVE_ART_ID = 18", false},
      {"customer name with a double quote", cliente(3), "Clientes", "Clientes/Cliente/Nombre",
       "SELECT NOMBRE FROM CLIENTES WHERE CLIENTE_ID = 3", true},
      {"customer free field value with an accent", cliente(2), "Clientes",
       "Clientes/Cliente/Campos/Campo/Valor",
       "SELECT GIRO FROM LIBRES_CLIENTES WHERE CLIENTE_ID = 2", false},
      {"price list name", [](Builders& b, std::string& e) { return TextOf(b.BuildPrecios(3), e); },
       "Precios", "Precios/Precio/ListaPrecio",
       "SELECT NOMBRE FROM PRECIOS_EMPRESA WHERE PRECIO_EMPRESA_ID = 42", true},
      {"counter sale customer name",
       [](Builders& b, std::string& e) { return TextOf(b.BuildVentasMostrador(601), e); },
       "VentasMostrador", "VentasMostrador/VentaMostrador/Encabezado/NombreCliente",
       "SELECT NOMBRE FROM CLIENTES WHERE CLIENTE_ID = 2", true},
      {"warehouse name", [](Builders& b, std::string& e) { return TextOf(b.BuildAlmacenes(1), e); },
       "Almacenes", "Almacenes/Almacen/Nombre", "SELECT NOMBRE FROM ALMACENES WHERE ALMACEN_ID = 1",
       true},
      {"quote address with line breaks", cotizacion(501), "Cotizaciones",
       "Cotizaciones/Cotizacion/Encabezado/DirEnvio",
       "SELECT CALLE FROM DIRS_CLIENTES WHERE DIR_CLI_ID = 2", true},
      {"quote description with markup and a quote", cotizacion(502), "Cotizaciones",
       "Cotizaciones/Cotizacion/Encabezado/Descripcion",
       "SELECT DESCRIPCION FROM DOCTOS_VE WHERE DOCTO_VE_ID = 502", true},
      {"quote customer name with a double quote", cotizacion(502), "Cotizaciones",
       "Cotizaciones/Cotizacion/Encabezado/NombreCliente",
       "SELECT NOMBRE FROM CLIENTES WHERE CLIENTE_ID = 3", true},
      {"quote seller with an accent", cotizacion(501), "Cotizaciones",
       "Cotizaciones/Cotizacion/Encabezado/Vendedor",
       "SELECT NOMBRE FROM VENDEDORES WHERE VENDEDOR_ID = 1", true},
  };
}

class PostedBodiesTest : public SeededCompanyTest {
 protected:
  // Reads only the first row and its first column, looked up by name, on the session's read
  // transaction; a query without rows records a failure but the test goes on.
  std::string StoredValue(const char* sql) {
    fb::Statement query(session().read(), sql);
    query.Open();
    EXPECT_TRUE(query.Fetch()) << sql;
    return query.GetText(query.FieldName(0));
  }
};

// The "xml" member of the envelope the service would post for `document`.
std::string PostedXml(const std::string& document, const char* metodo) {
  const std::string body = PlatformEnvelope::ForDocument(document, "clave", metodo).Body();
  // Parsing before reading "xml" is what checks that the envelope body is JSON at all.
  const nlohmann::json parsed = nlohmann::json::parse(body);  // throws when it is not JSON
  // `at` throws when the member is missing, and `get<std::string>` throws when it is not a string;
  // either one fails the calling test.
  return parsed.at("xml").get<std::string>();
}

TEST_F(PostedBodiesTest, ValuesArriveAsStored) {
  for (const PostedValue& v : PostedValues()) {
    // Failures inside the loop are labelled with the case's description.
    SCOPED_TRACE(v.what);
    std::string error;
    const std::string document = v.build(builders(), error);
    // An ASSERT inside the loop ends the whole test at the first failing case, so later cases are
    // not checked.
    ASSERT_EQ(error, "");
    const std::string xml = PostedXml(document, v.metodo);
    pugi::xml_document parsed;
    // Line ends stay as sent, so that a stored CR LF can be compared.
    ASSERT_TRUE(parsed.load_string(xml.c_str(), pugi::parse_default & ~pugi::parse_eol)) << xml;
    // The path starts at the root element's name, and only the first matching element is taken,
    // for example the first Clave of article 1.
    const pugi::xml_node element = parsed.first_element_by_path(v.path);
    ASSERT_TRUE(element) << xml;
    std::string stored = StoredValue(v.value_sql);
    if (v.trimmed) stored = std::string(TrimControlAndBlank(stored));
    // `text().get()` gives an empty string for an element without text, so an empty stored value
    // matches an empty element.
    EXPECT_EQ(element.text().get(), stored);
  }
}

// Checks only that each body parses as JSON and its "xml" member as XML, over several ids of each
// kind; the values themselves are not compared here.
TEST_F(PostedBodiesTest, EveryDocumentMakesAValidBody) {
  struct Kind {
    const char* metodo;
    std::function<std::string(Builders&, int, std::string&)> build;
    std::vector<int> ids;
  };
  const std::vector<Kind> kinds = {
      {"Productos",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildArticulos(id), e); },
       {1, 2, 3, 6, 7, 8}},
      {"Clientes",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildClientes(id), e); },
       {1, 2, 3, 4, 5, 6}},
      {"Precios",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildPrecios(id), e); },
       {1, 3, 12}},
      {"Existencias",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildConsolidados(id), e); },
       {1, 2, 3}},
      {"Pedidos",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildPedidos(id), e); },
       {511, 512, 514}},
      {"VentasMostrador",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildVentasMostrador(id), e); },
       {601, 602, 603}},
      {"Almacenes",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildAlmacenes(id), e); },
       {1, 2, 3}},
      {"Cotizaciones",
       [](Builders& b, int id, std::string& e) { return TextOf(b.BuildCotizaciones(id), e); },
       {501, 502, 503}},
  };
  for (const Kind& kind : kinds) {
    for (const int id : kind.ids) {
      SCOPED_TRACE(std::string(kind.metodo) + " " + std::to_string(id));
      std::string error;
      const std::string document = kind.build(builders(), id, error);
      ASSERT_EQ(error, "");
      std::string xml;
      // Wrapping the call makes a body that is not JSON, or one without a string "xml" member,
      // fail as an assertion instead of escaping as an exception.
      ASSERT_NO_THROW(xml = PostedXml(document, kind.metodo));
      pugi::xml_document parsed;
      // Default parse flags are enough here, since only well-formedness is checked.
      EXPECT_TRUE(parsed.load_string(xml.c_str())) << xml;
    }
  }
  // These documents come from TextoUltimasFechasCompras on the read transaction rather than from
  // Builders, and are posted as ActualizarUltimaFechaCompra.
  for (const int id : {701, 702, 790}) {
    SCOPED_TRACE(id);
    const std::string xml = PostedXml(TextoUltimasFechasCompras(session().read(), id).text,
                                      "ActualizarUltimaFechaCompra");
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_string(xml.c_str())) << xml;
  }
}

TEST_F(PostedBodiesTest, PurchaseNameWithMarkupArrivesAsStored) {
  const std::string xml = PostedXml(TextoUltimasFechasCompras(session().read(), 790).text,
                                    "ActualizarUltimaFechaCompra");
  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(xml.c_str()));
  // Takes the second UltimaFechaCompra under the root; if it is missing, the null node's
  // child_value is an empty string and the comparison fails.
  const pugi::xml_node second = parsed.first_element_by_path("UltimasFechasCompras")
                                    .child("UltimaFechaCompra")
                                    .next_sibling("UltimaFechaCompra");
  // The temporary string from StoredValue lives until the end of the full expression, so its c_str
  // stays valid for the comparison.
  EXPECT_STREQ(second.child_value("Nombre"),
               StoredValue("SELECT NOMBRE FROM ARTICULOS WHERE ARTICULO_ID = 8").c_str());
}

}  // namespace
}  // namespace tarv::service::builders
