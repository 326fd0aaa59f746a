// A run against the substitute platform: the settings, the version check, the order of the uploads
// and the small catalogues.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/sorvel/line_relay.h"
#include "tests/configurator/initialload/load_fixture.h"

namespace tarv::configurator::initialload {
namespace {

using sorvel::MethodScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

using RunTest = InitialLoadTest;

// The document roots of the catalogue requests, in the order they came.
std::vector<std::string> CatalogueRoots(const std::vector<sorvel::RecordedRequest>& requests) {
  std::vector<std::string> roots;
  for (const sorvel::RecordedRequest& request : requests) {
    roots.push_back(request.xml.substr(1, request.xml.find('>') - 1));
  }
  return roots;
}

TEST_F(RunTest, SendsTheUploadsInTheirOrderWithTheKey) {
  SetPrefer("Num_Reg", "1000");
  const std::vector<std::string> lines = Run();
  std::vector<std::string> metodos;
  for (const sorvel::RecordedRequest& request : platform().Requests()) {
    metodos.push_back(request.metodo);
    EXPECT_EQ(request.accesskey, kKey);
  }
  EXPECT_THAT(metodos, ElementsAre("ConsultarVersion", "CargaInicial", "CargaInicial",
                                   "CargaInicial", "CargaInicial", "CargaInicial", "CargaInicial",
                                   "CargaInicial", "CargaInicial", "Clientes", "CargaInicial",
                                   "Productos", "Productos_kit"));
  EXPECT_THAT(CatalogueRoots(Requests("CargaInicial")),
              ElementsAre("ListasPrecio", "Monedas", "ViasEmbarque", "Vendedores", "Cobradores",
                          "CondicionesPago", "ZonasClientes", "TiposClientes", "Almacenes"));
  EXPECT_EQ(platform().Requests().front().raw_body,
            R"({"accesskey":")" + std::string(kKey) + R"(","metodo":"ConsultarVersion"})");
  EXPECT_THAT(
      lines,
      ElementsAre("El envió de listas de precio término correctamente.\rTotal de enviados:3",
                  "El envió de monedas término correctamente.\rTotal de enviados:2",
                  "El envió de vías de embarque término correctamente.\rTotal de enviados:2",
                  "El envió de vendedores término correctamente.\rTotal de enviados:2",
                  "El envió de cobradores término correctamente.\rTotal de enviados:1",
                  "El envió de condiciones de pago término correctamente.\rTotal de enviados:2",
                  "El envió de zonas de clientes término correctamente.\rTotal de enviados:2",
                  "El envió de tipos de clientes término correctamente.\rTotal de enviados:2",
                  "El bloque 1 de clientes término correctamente.",
                  "Total de clientes enviados:155", "El proceso término correctamente.",
                  "El envió de almacenes término correctamente.\rTotal de enviados:4",
                  "El bloque 1 de envió de artículos término correctamente.",
                  "Total de artículos enviados:7", "El proceso término correctamente.",
                  "El bloque 1 de envió de artículos término correctamente.",
                  "Total de artículos kits enviados:2", "El proceso término correctamente."));
  for (const std::string& line : lines) EXPECT_THAT(line, Not(HasSubstr(std::string(kKey))));
}

TEST_F(RunTest, AMicrosipUserWithTheRoleRunsTheLoadToItsEnd) {
  SetPrefer("Num_Reg", "100");
  const std::vector<std::string> lines = Run({}, company().CompanyAs(fixture::kErpAdmin));
  EXPECT_EQ(LinesWith("Error"), std::vector<std::string>());
  EXPECT_THAT(lines,
              IsSupersetOf({"Total de clientes enviados:156", "Total de artículos enviados:7",
                            "Total de artículos kits enviados:2"}));
  EXPECT_EQ(Requests("Clientes").size(), 2u);
}

TEST_F(RunTest, TheVersionCheckLetsOnlyThePlatformItExpects) {
  struct Case {
    MethodScript answer;
    std::vector<std::string> lines;  // empty: the check passes
  } cases[] = {
      {MethodScript::Answer(200, "version 13.21 build 7"), {}},  // "3.2" inside a longer number
      {MethodScript::Answer(200, "3.1"),
       {"La versión de Sorvel es diferente al valor de la constante:3.2, 3.1"}},
      {MethodScript::Answer(503, "en mantenimiento"),
       {"Error en conexión, al consultar versión.Respuesta:503, en mantenimiento"}},
  };
  for (const Case& c : cases) {
    SetPrefer("Num_Reg", "1000");
    platform().Script("ConsultarVersion", c.answer);
    const std::size_t before = platform().Requests().size();
    const std::vector<std::string> lines = Run();
    const std::size_t sent = platform().Requests().size() - before;
    if (c.lines.empty()) {
      EXPECT_EQ(sent, 13u);
      EXPECT_EQ(lines.size(), 18u);
    } else {
      EXPECT_EQ(sent, 1u) << c.lines[0];
      EXPECT_EQ(lines, c.lines);
    }
  }
}

TEST_F(RunTest, APlatformThatCannotBeReachedEndsTheRunAtTheVersionCheck) {
  SetPrefer("UrlWebservice", "https://127.0.0.1:1/");
  const std::vector<std::string> lines = Run();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], StartsWith("Error general, al consultar versión Sorvel.\n"));
  EXPECT_TRUE(platform().Requests().empty());
}

TEST_F(RunTest, ALineThatDropsDuringTheCustomersPostLogsTheLostConnectionTextAndTheRunGoesOn) {
  sorvel::LineRelay line(platform().port(), {});
  SetPrefer("UrlWebservice", line.base_url());
  platform().Script("Clientes", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                      line.CutNow();
                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    }));
  Run();
  const std::vector<std::string> lost = LinesWith("se perdió");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_THAT(
      lost[0],
      StartsWith("Error general, envió de clientes.\nLa conexión de internet se perdió, envió de "
                 "clientes..Json:"));
  EXPECT_THAT(last_run().back(), Not(HasSubstr("Error")));
  EXPECT_EQ(Requests("Productos_kit").size(), 1u);
}

TEST_F(RunTest, AMissingSettingSendsNothing) {
  SetPrefer("Num_Reg", "abc");
  EXPECT_THAT(
      Run(),
      ElementsAre("En el configurador, NO se ha indicado número de registros a enviar en carga "
                  "inicial."));
  SetPrefer("Num_Reg", "100");
  SetPrefer("UrlWebservice", "");
  EXPECT_THAT(Run(),
              ElementsAre("En el configurador, NO se ha indicado la url del servicio de Sorvel."));
  EXPECT_TRUE(platform().Requests().empty());
}

TEST_F(RunTest, TheAddressGetsTheScriptAfterItsSlash) {
  SetPrefer("UrlWebservice", platform().base_url() + "sorvel/");
  Run();
  ASSERT_FALSE(platform().Requests().empty());
  EXPECT_EQ(platform().Requests().front().path, "/sorvel/api/api.php");
}

TEST_F(RunTest, AnEmptyCatalogueSendsItsEmptyRoot) {
  company().ExecuteSql("DELETE FROM COBRADORES");
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  EXPECT_EQ(catalogues[4].xml, "<Cobradores></Cobradores>");
  EXPECT_THAT(LinesWith("cobradores"),
              ElementsAre("El envió de cobradores término correctamente.\rTotal de enviados:0"));
}

TEST_F(RunTest, NamesGoOutTrimmedWithTheirSpecialsEscapedAndTheirLettersAsTheyAre) {
  company().ExecuteSql(
      "UPDATE VENDEDORES SET NOMBRE = '  Ana' || ASCII_CHAR(9) || 'López \"La\" 1/2  ' "
      "WHERE VENDEDOR_ID = 1");
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  EXPECT_THAT(
      catalogues[3].raw_body,
      HasSubstr(
          R"({"xml":"<Vendedores><Vendedor><Nombre>Ana\tLópez \"La\" 1\/2</Nombre></Vendedor>)"
          R"(<Vendedor><Nombre>Jorge Méndez</Nombre></Vendedor></Vendedores>","accesskey":")"));
  EXPECT_EQ(catalogues[3].xml,
            "<Vendedores><Vendedor><Nombre>Ana\tLópez \"La\" 1/2</Nombre></Vendedor>"
            "<Vendedor><Nombre>Jorge Méndez</Nombre></Vendedor></Vendedores>");
}

TEST_F(RunTest, AWarehouseWithoutCityOrKeySendsEmptyElements) {
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  EXPECT_EQ(
      catalogues[8].xml,
      "<Almacenes><Almacen><IdMicrosip>1</IdMicrosip><Nombre>Almacén General</Nombre><Clave>GRAL</Clave>"
      "<Direccion>Av. Vallarta 1500</Direccion><Colonia>Americana</Colonia><Municipio>Guadalajara</Municipio>"
      "<Estado>Jalisco</Estado><Pais>México</Pais><CodigoPostal>44160</CodigoPostal></Almacen>"
      "<Almacen><IdMicrosip>2</IdMicrosip><Nombre>Almacén Norte</Nombre><Clave>NTE</Clave>"
      "<Direccion>Calz. Federalismo 800</Direccion><Colonia>Atemajac</Colonia><Municipio>Guadalajara"
      "</Municipio><Estado>Jalisco</Estado><Pais>México</Pais><CodigoPostal>45190</CodigoPostal></Almacen>"
      "<Almacen><IdMicrosip>2</IdMicrosip><Nombre>Almacén Norte</Nombre><Clave>NTE-2</Clave>"
      "<Direccion>Calz. Federalismo 800</Direccion><Colonia>Atemajac</Colonia><Municipio>Guadalajara"
      "</Municipio><Estado>Jalisco</Estado><Pais>México</Pais><CodigoPostal>45190</CodigoPostal></Almacen>"
      "<Almacen><IdMicrosip>3</IdMicrosip><Nombre>Bodega Temporal</Nombre><Clave></Clave><Direccion>"
      "</Direccion><Colonia></Colonia><Municipio></Municipio><Estado></Estado><Pais></Pais><CodigoPostal>"
      "</CodigoPostal></Almacen></Almacenes>");
}

TEST_F(RunTest, ACatalogueTheServerRefusesDoesNotStopTheRun) {
  platform().Script("CargaInicial", MethodScript::Answer(500, "caído"));
  const std::vector<std::string> lines = Run();
  EXPECT_THAT(LinesWith("500, caído"),
              ElementsAre("Error en conexión, listas de precio: 500, caído",
                          "Error en conexión, monedas: 500, caído",
                          "Error en conexión de vías de embarque: 500, caído",
                          "Error en conexión de vendedores: 500, caído",
                          "Error en conexión de cobradores: 500, caído",
                          "Error en conexión de condiciones de pago: 500, caído",
                          "Error en conexión de envió de zonas de clientes: 500, caído",
                          "Error en conexión de tipos de clientes: 500, caído",
                          "Error en conexión, almacenes: 500, caído"));
  EXPECT_EQ(Requests("Clientes").size(), 2u);
  EXPECT_EQ(Requests("Productos").size(), 1u);
  EXPECT_EQ(Requests("Productos_kit").size(), 1u);
  // The kits' pass ends well; the run, whose catalogues the server refused, does not.
  EXPECT_EQ(lines[lines.size() - 2], "El proceso término correctamente.");
  EXPECT_EQ(
      lines.back(),
      "La carga inicial terminó con errores: Sorvel no aceptó el catálogo de listas de precio; Sorvel no aceptó "
      "el catálogo de monedas; Sorvel no aceptó el catálogo de vías de embarque; Sorvel no aceptó el catálogo "
      "de vendedores; Sorvel no aceptó el catálogo de cobradores; Sorvel no aceptó el catálogo de condiciones "
      "de pago; Sorvel no aceptó el catálogo de zonas de clientes; Sorvel no aceptó el catálogo de tipos de "
      "clientes; Sorvel no aceptó el catálogo de almacenes.");
}

TEST_F(RunTest, ACatalogueAnsweredWithoutOkIsLoggedWithTheReply) {
  platform().Script("CargaInicial", MethodScript::Answer(200, "rechazado"));
  Run();
  EXPECT_THAT(LinesWith("rechazado"),
              ElementsAre("Error en envió de listas de precio: 200, rechazado",
                          "Error en envió de monedas: 200, rechazado",
                          "Error en envió de vías de embarque: 200, rechazado",
                          "Error en envió de vendedores: 200, rechazado",
                          "Error en envió de cobradores: 200, rechazado",
                          "Error en envió de condiciones de pago: 200, rechazado",
                          "Error en envió de zonas de clientes: 200, rechazado",
                          "Error en envió de tipos de clientes: 200, rechazado",
                          "Error en envió de almacenes: 200, rechazado"));
}

}  // namespace
}  // namespace tarv::configurator::initialload
