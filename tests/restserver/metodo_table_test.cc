// The method table of Metodo: names, parameters and the request-trace texts.
#include "restserver/metodo.h"
#include "tests/restserver/host_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tarv::rest {
namespace {

// Sample values for every parameter name that occurs.
http::ParamValue SampleFor(const http::ParamSpec& param) {
  // The map is built once, on the first call. Each value's alternative (string, int32_t or double)
  // sets how it shows in a trace: ArticuloId's int32_t -7 is written as "-7" and the double 1.5 of
  // Unidades as "1.5".
  static const std::map<std::string, http::ParamValue> samples = {
      {"KEY", std::string("k")},
      {"XML_ENVIO", std::string("<x/>")},
      {"FECHA_INICIO", std::string("01/02/2024")},
      {"FECHA_FINAL", std::string("29/02/2024")},
      {"Estatus", std::string("P")},
      {"FOLIO", std::string("A-12")},
      {"ClaveAlmacen", std::string("GRAL")},
      {"NombreArticulo", std::string("Martillo")},
      {"AlmacenId", int32_t{3}},
      {"ArticuloId", int32_t{-7}},
      {"NombreCliente", std::string("Ferretería")},
      {"ClienteId", int32_t{2}},
      {"Unidades", 1.5},
      {"Catalogo", std::string("ARTICULOS")},
      {"Nombre", std::string("x")},
  };
  // at() throws std::out_of_range for a name that has no entry, so a parameter added to the table
  // without a sample here fails the test.
  return samples.at(param.name);
}

// Compares each table entry with the expected row at the same index, so reordering the table or
// adding a method means editing this list to match.
TEST(MetodoTableTest, ParametersAndTraces) {
  // The parameter count covers more than the trace shows: the five parameters of REST_GET_PEDIDOS
  // yield four "Name: value" pairs, and REST_GET_IDENTIFICADOR has three but writes an empty
  // trace.
  struct Expected {
    const char* name;
    size_t parameters;
    const char* trace_word;
    const char* trace;
  };
  // Methods that read XML trace the XML text itself ("<x/>"). The others join "Name: value" pairs
  // with single spaces, except Unidades, which is written with no space after the colon
  // ("Unidades:1.5").
  const Expected expected[] = {
      {"REST_NUEVO_MODIF_COTIZACION", 2, "NUEVA_COTIZACION", "<x/>"},
      {"REST_NUEVO_CLIENTE", 2, "NUEVO_CLIENTE", "<x/>"},
      {"REST_EXISTENCIA_ARTICULOS", 2, "EXISTENCIA_ARTICULOS", "<x/>"},
      {"REST_NUEVO_PEDIDO", 2, "NUEVO_PEDIDO", "<x/>"},
      {"REST_GET_PEDIDOS", 5, "GET_PEDIDOS",
       "FECHA_INICIO: 01/02/2024 FECHA_FINAL: 29/02/2024 Estatus: P FOLIO: A-12"},
      {"REST_GET_ALMACENES", 1, "GET_ALMACENES", ""},
      {"REST_EXISTENCIAS_MULTIPLES", 3, "EXISTENCIAS_MULTIPLES", "<x/>"},
      {"REST_GET_EXISTENCIAS", 5, "GET_EXISTENCIAS",
       "ClaveAlmacen: GRAL NombreArticulo: Martillo AlmacenId: 3 ArticuloId: -7"},
      {"REST_GET_LISTAS_PRECIOS", 3, "LISTAS_PRECIOS", "NombreArticulo: Martillo ArticuloId: -7"},
      {"REST_GET_DESCUENTOS", 6, "DESCUENTOS",
       "NombreCliente: Ferretería NombreArticulo: Martillo ClienteId: 2 ArticuloId: -7 Unidades:1.5"},
      {"REST_GET_CONSULTAR_VERSION", 1, "VERSION", ""},
      {"REST_GET_INFOARTICULO", 3, "GET_INFOARTICULO", "NombreArticulo: Martillo ArticuloId: -7"},
      {"REST_GET_IDENTIFICADOR", 3, "GET_IDENTIFICADOR", ""},
  };
  const std::vector<MetodoMethod>& methods = MetodoMethods();
  // ASSERT ends the test on a count mismatch, so the loop below never indexes past the end of
  // expected.
  ASSERT_EQ(methods.size(), std::size(expected));
  for (size_t i = 0; i < methods.size(); ++i) {
    const MetodoMethod& method = methods[i];
    EXPECT_EQ(method.url_name, expected[i].name);
    EXPECT_EQ(method.params.size(), expected[i].parameters) << method.url_name;
    EXPECT_EQ(method.trace_word, expected[i].trace_word) << method.url_name;
    // Takes the last two characters of the prefix. A prefix shorter than two characters makes
    // substr throw std::out_of_range, which also fails the test.
    EXPECT_EQ(method.error_prefix.substr(method.error_prefix.size() - 2), ": ") << method.url_name;
    // reads_xml must be true exactly when one of the parameters is named XML_ENVIO. has_xml
    // accumulates that while the samples are gathered.
    bool has_xml = false;
    std::vector<http::ParamValue> values;
    for (const http::ParamSpec& param : method.params) {
      values.push_back(SampleFor(param));
      has_xml = has_xml || param.name == "XML_ENVIO";
    }
    EXPECT_EQ(method.reads_xml, has_xml) << method.url_name;
    // values holds one sample per spec, in the order of method.params, and is handed to
    // MethodArguments together with those specs.
    EXPECT_EQ(method.input_trace(MethodArguments(method.params, values)), expected[i].trace)
        << method.url_name;
  }
}

TEST(MetodoTableTest, TheDiscountTraceWritesUnidadesAsTheReplyDoes) {
  const MetodoMethod& descuentos =
      *std::find_if(MetodoMethods().begin(), MetodoMethods().end(),
                    [](const MetodoMethod& m) { return m.url_name == "REST_GET_DESCUENTOS"; });
  // Expected texts follow the double's shortest form rather than fixed digits: 0.1 + 0.2 is
  // written "0.3", 2.675 stays "2.675", 3 has no decimal point, 1e20 takes exponent form "1e+20",
  // and -0.5 keeps its sign.
  const struct {
    double unidades;
    const char* written;
  } cases[] = {{0.1 + 0.2, "0.3"}, {2.675, "2.675"}, {3, "3"}, {1e20, "1e+20"}, {-0.5, "-0.5"}};
  for (const auto& c : cases) {
    // Six values, one per parameter of the discount method, with Unidades last so that the trace
    // ends with it.
    const std::vector<http::ParamValue> values = {
        std::string("k"), std::string("C"), std::string("A"), int32_t{1}, int32_t{2}, c.unidades};
    const std::string trace = descuentos.input_trace(MethodArguments(descuentos.params, values));
    EXPECT_TRUE(trace.ends_with(std::string(" Unidades:") + c.written)) << trace;
  }
}

// The published class must be named "Metodo" and hold one method per table entry, in table order,
// each named "update" followed by the entry's URL name.
TEST(MetodoTableTest, PublishedAsUpdateMethods) {
  TraceSlots slots;
  SystemWallClock clock;
  testing::TestPools pools;
  CallEnvironment environment{".", slots, clock, pools.company, pools.users};
  http::ServerClass metodo = MetodoClass(environment);
  EXPECT_EQ(metodo.name, "Metodo");
  ASSERT_EQ(metodo.methods.size(), MetodoMethods().size());
  for (size_t i = 0; i < metodo.methods.size(); ++i) {
    EXPECT_EQ(metodo.methods[i].name, "update" + MetodoMethods()[i].url_name);
  }
}

}  // namespace
}  // namespace tarv::rest
