// A run against the substitute platform: the settings, the version check, the order of the uploads
// and the small catalogues.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/erp_accounts.h"
#include "fixtures/sorvel/line_relay.h"
#include "tests/configurator/initialload/load_fixture.h"

namespace tarv::configurator::initialload {
namespace {

using sorvel::MethodScript;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

using RunTest = InitialLoadTest;

// The document roots of the catalogue requests, in the order they came.
std::vector<std::string> CatalogueRoots(const std::vector<sorvel::RecordedRequest>& requests) {
  std::vector<std::string> roots;
  for (const sorvel::RecordedRequest& request : requests) {
    // Keeps the text between the leading '<' and the first '>'; for "<Cobradores></Cobradores>"
    // that is "Cobradores", so the root must carry no attributes.
    roots.push_back(request.xml.substr(1, request.xml.find('>') - 1));
  }
  return roots;
}

TEST_F(RunTest, SendsTheUploadsInTheirOrderWithTheKey) {
  // With blocks of 1000 records, the 155 customers, 7 articles and 2 kits each fit in one block,
  // so each of these uploads makes a single request below.
  SetPrefer("Num_Reg", "1000");
  const std::vector<std::string> lines = Run();
  std::vector<std::string> metodos;
  for (const sorvel::RecordedRequest& request : platform().Requests()) {
    metodos.push_back(request.metodo);
    // Every request, the version check included, must carry the configured key.
    EXPECT_EQ(request.accesskey, kKey);
  }
  // The version check comes first, then eight catalogues, then the customers, then the ninth
  // catalogue (warehouses), and the articles and kits come last.
  EXPECT_THAT(metodos, ElementsAre("ConsultarVersion", "CargaInicial", "CargaInicial",
                                   "CargaInicial", "CargaInicial", "CargaInicial", "CargaInicial",
                                   "CargaInicial", "CargaInicial", "Clientes", "CargaInicial",
                                   "Productos", "Productos_kit"));
  EXPECT_THAT(CatalogueRoots(Requests("CargaInicial")),
              ElementsAre("ListasPrecio", "Monedas", "ViasEmbarque", "Vendedores", "Cobradores",
                          "CondicionesPago", "ZonasClientes", "TiposClientes", "Almacenes"));
  // The version check's body is compared as exact text, so both the key order and the absence of
  // whitespace are part of what the platform receives.
  EXPECT_EQ(platform().Requests().front().raw_body,
            R"({"accesskey":")" + std::string(kKey) + R"(","metodo":"ConsultarVersion"})");
  // Each catalogue joins its success line and its total with '\r' in one entry, while the
  // customers, articles and kits write their block line, total and end line as separate entries.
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
  // The key must not leak into any logged line.
  for (const std::string& line : lines) EXPECT_THAT(line, Not(HasSubstr(std::string(kKey))));
  // Each upload's progress, by its name, ends with everything sent.
  std::vector<ProgressStep> ends;
  for (const ProgressStep& step : report_.progress()) {
    // Consecutive steps of the same upload collapse into the latest one, so ends keeps one final
    // step per upload in run order, e.g. the customers' run of steps leaves only the step with 155
    // and 155.
    if (!ends.empty() && ends.back().upload == step.upload) ends.pop_back();
    ends.push_back(step);
  }
  EXPECT_THAT(
      ends,
      ElementsAre(ProgressStep{"Listas de precio", 3, 3}, ProgressStep{"Monedas", 2, 2},
                  ProgressStep{"Vías de embarque", 2, 2}, ProgressStep{"Vendedores", 2, 2},
                  ProgressStep{"Cobradores", 1, 1}, ProgressStep{"Condiciones de pago", 2, 2},
                  ProgressStep{"Zonas de clientes", 2, 2}, ProgressStep{"Tipos de clientes", 2, 2},
                  ProgressStep{"Clientes", 155, 155}, ProgressStep{"Almacenes", 4, 4},
                  ProgressStep{"Artículos", 7, 7}, ProgressStep{"Artículos kits", 2, 2}));
}

TEST_F(RunTest, AMicrosipUserWithTheRoleRunsTheLoadToItsEnd) {
  SetPrefer("Num_Reg", "100");
  // Under this user the company gives 156 customers; with blocks of 100 that is 100 + 56, hence
  // the two customer posts checked below.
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
  // Each case is a fresh run on the same fixture, so the settings and script are set again each
  // time.
  for (const Case& c : cases) {
    SetPrefer("Num_Reg", "1000");
    platform().Script("ConsultarVersion", c.answer);
    // The platform's record keeps requests from earlier runs, so only the difference counts this
    // run's requests.
    const std::size_t before = platform().Requests().size();
    const std::vector<std::string> lines = Run();
    const std::size_t sent = platform().Requests().size() - before;
    if (c.lines.empty()) {
      // A passing check lets the whole run through: the 13 requests and 18 lines of the first
      // test.
      EXPECT_EQ(sent, 13u);
      EXPECT_EQ(lines.size(), 18u);
    } else {
      // A failing check stops the run after the version request, with its one line as the whole
      // log.
      EXPECT_EQ(sent, 1u) << c.lines[0];
      EXPECT_EQ(lines, c.lines);
    }
  }
}

TEST_F(RunTest, APlatformThatCannotBeReachedEndsTheRunAtTheVersionCheck) {
  SetPrefer("UrlWebservice", "https://127.0.0.1:1/");
  // Nothing answers at that address, so the check fails while connecting, before any request is
  // recorded.
  const std::vector<std::string> lines = Run();
  ASSERT_EQ(lines.size(), 1u);
  // The line carries the general words, then a newline and the client's message, which is left
  // unchecked.
  EXPECT_THAT(lines[0], StartsWith("Error general, al consultar versión Sorvel.\n"));
  EXPECT_TRUE(platform().Requests().empty());
}

TEST_F(RunTest, ALineThatDropsDuringTheCustomersPostLogsTheLostConnectionTextAndTheRunGoesOn) {
  // Requests pass through the relay to the platform's port, which lets the script cut the
  // connection in the middle of a post.
  sorvel::LineRelay line(platform().port(), {});
  SetPrefer("UrlWebservice", line.base_url());
  platform().Script("Clientes", CutsTheLine(line));
  Run();
  // Only the customers' post is cut, so exactly one line tells of a lost connection.
  const std::vector<std::string> lost = LinesWith("se perdió");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_THAT(
      lost[0],
      StartsWith("Error general, envió de clientes.\nLa conexión de internet se perdió, envió de "
                 "clientes..Json:"));
  // The run still ends with a line that holds no "Error".
  EXPECT_THAT(last_run().back(), Not(HasSubstr("Error")));
  // The kits' post, the last of the run, still goes out after the dropped customers' post.
  EXPECT_EQ(Requests("Productos_kit").size(), 1u);
}

TEST_F(RunTest, AMissingSettingSendsNothing) {
  // A value that is not a number counts as no value, and the run stops at once with the one line
  // checked below.
  SetPrefer("Num_Reg", "abc");
  EXPECT_THAT(
      Run(),
      ElementsAre("En el configurador, NO se ha indicado número de registros a enviar en carga "
                  "inicial."));
  // Num_Reg is set back to a number so that the run reaches the URL check.
  SetPrefer("Num_Reg", "100");
  SetPrefer("UrlWebservice", "");
  EXPECT_THAT(Run(),
              ElementsAre("En el configurador, NO se ha indicado la url del servicio de Sorvel."));
  // Neither run sent anything, not even the version check.
  EXPECT_TRUE(platform().Requests().empty());
}

TEST_F(RunTest, TheAddressGetsTheScriptAfterItsSlash) {
  SetPrefer("UrlWebservice", platform().base_url() + "sorvel/");
  Run();
  ASSERT_FALSE(platform().Requests().empty());
  // The script's path is added after the configured path's trailing slash, so "…/sorvel/" yields
  // "/sorvel/api/api.php".
  EXPECT_EQ(platform().Requests().front().path, "/sorvel/api/api.php");
}

TEST_F(RunTest, AnEmptyCatalogueSendsItsEmptyRoot) {
  company().ExecuteSql("DELETE FROM COBRADORES");
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  // Cobradores is the fifth catalogue (index 4): an empty table still posts its root with no
  // children, and the total below is 0.
  EXPECT_EQ(catalogues[4].xml, "<Cobradores></Cobradores>");
  EXPECT_THAT(LinesWith("cobradores"),
              ElementsAre("El envió de cobradores término correctamente.\rTotal de enviados:0"));
}

TEST_F(RunTest, NamesGoOutTrimmedWithTheirSpecialsEscapedAndTheirLettersAsTheyAre) {
  // The name gets two leading blanks, a tab (ASCII_CHAR(9)) inside it, quotes, a slash and two
  // trailing blanks.
  company().ExecuteSql(
      "UPDATE VENDEDORES SET NOMBRE = '  Ana' || ASCII_CHAR(9) || 'López \"La\" 1/2  ' "
      "WHERE VENDEDOR_ID = 1");
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  // In the raw JSON body the inner tab goes out as \t, the quotes as \", the slash as \/, while
  // the accented letters stay unescaped; index 3 is the Vendedores catalogue.
  EXPECT_THAT(
      catalogues[3].raw_body,
      HasSubstr(
          R"({"xml":"<Vendedores><Vendedor><Nombre>Ana\tLópez \"La\" 1\/2</Nombre></Vendedor>)"
          R"(<Vendedor><Nombre>Jorge Méndez</Nombre></Vendedor></Vendedores>","accesskey":")"));
  // Once the body is parsed, the xml field holds the trimmed name with its specials plain.
  EXPECT_EQ(catalogues[3].xml,
            "<Vendedores><Vendedor><Nombre>Ana\tLópez \"La\" 1/2</Nombre></Vendedor>"
            "<Vendedor><Nombre>Jorge Méndez</Nombre></Vendedor></Vendedores>");
}

TEST_F(RunTest, AWarehouseWithoutCityOrKeySendsEmptyElements) {
  Run();
  const std::vector<sorvel::RecordedRequest> catalogues = Requests("CargaInicial");
  ASSERT_EQ(catalogues.size(), 9u);
  // Index 8 is the warehouses. Its four elements match the total of 4 in the first test. Id 2
  // appears twice, once with key NTE and once with NTE-2, and warehouse 3, with no key or address,
  // still writes every element, empty.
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
  // Every catalogue post now gets status 500, while the other methods keep their default answers.
  platform().Script("CargaInicial", MethodScript::Answer(500, "caído"));
  const std::vector<std::string> lines = Run();
  // Each catalogue words a non-200 answer in its own way, some with a comma and some with "de",
  // followed by the status and the reply.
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
  // The refusals do not stop the run: customers, articles and kits are still posted.
  EXPECT_EQ(Requests("Clientes").size(), 2u);
  EXPECT_EQ(Requests("Productos").size(), 1u);
  EXPECT_EQ(Requests("Productos_kit").size(), 1u);
  // The kits' pass ends well; the run, whose catalogues the server refused, does not.
  EXPECT_EQ(lines[lines.size() - 2], "El proceso término correctamente.");
  // The summary names each refused catalogue in run order, joined by "; " and closed by a period.
  EXPECT_EQ(
      lines.back(),
      "La carga inicial terminó con errores: Sorvel no aceptó el catálogo de listas de precio; Sorvel no aceptó "
      "el catálogo de monedas; Sorvel no aceptó el catálogo de vías de embarque; Sorvel no aceptó el catálogo "
      "de vendedores; Sorvel no aceptó el catálogo de cobradores; Sorvel no aceptó el catálogo de condiciones "
      "de pago; Sorvel no aceptó el catálogo de zonas de clientes; Sorvel no aceptó el catálogo de tipos de "
      "clientes; Sorvel no aceptó el catálogo de almacenes.");
}

TEST_F(RunTest, ACatalogueAnsweredWithoutOkIsLoggedWithTheReply) {
  // A 200 answer whose reply is not accepted is logged as "Error en envió", unlike the "Error en
  // conexión" that the test above shows for a non-200 status.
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

// What each small catalogue's lines say of its own failures, row by row of the table of members.
struct CatalogueWords {
  // The rows keep the run's catalogue order, so row i matches the i-th catalogue request and lines
  // of the failure tests below.
  const char* table;  // the ERP table its document reads
  // The start of the line logged when the catalogue's document cannot be built; the database's
  // message follows it.
  const char* filler_error;
  // The first line of a catalogue's general failure; general_lost is the second line when the
  // connection is lost.
  const char* general;
  const char* general_lost;
};
const CatalogueWords kCatalogueWords[] = {
    {"PRECIOS_EMPRESA", "Error al crear xml de listas de precio:XML listas de precio, ",
     "Error general, envió de listas de precio.",
     "La conexión de internet se perdió, envió de listas de precio."},
    {"MONEDAS", "Error al crear xml de monedas:XML monedas, ", "Error general, envió de monedas.",
     "La conexión de internet se perdió, envió de monedas."},
    {"VIAS_EMBARQUE", "Error al crear xml de vías de embarque:XML vías de embarque, ",
     "Error general, envió de vías de embarque.",
     "La conexión de internet se perdió, envió de vías de embarque."},
    {"VENDEDORES", "Error al crear xml de vendedores:XML vendedores, ",
     "Error general, envió de vendedores.",
     "La conexión de internet se perdió, envió de vendedores."},
    {"COBRADORES", "Error al crear xml de cobradores:XML de cobradores, ",
     "Error general, envió de cobradores.",
     "La conexión de internet se perdió, envió de cobradores."},
    {"CONDICIONES_PAGO", "Error al crear xml de condiciones de pago:XML condiciones de pago, ",
     "Error general, envió de condiciones de pago.",
     "La conexión de internet se perdió, envió de condiciones de pago."},
    {"ZONAS_CLIENTES", "Error al crear xml de zonas de clientes:XML zonas clientes, ",
     "Error general, envió de zonas de clientes.",
     "La conexión de internet se perdió, envió de zonas de clientes."},
    {"TIPOS_CLIENTES", "Error al crear xml de tipo de clientes:XML tipos clientes, ",
     "Error general, envió de tipos de clientes.",
     "La conexión de internet se perdió, envió de tipos de clientes."},
    {"ALMACENES", "Error al crear xml de almacenes:XML almacenes, ",
     "Error general, envió de almacenes.",
     "La conexión de internet se perdió, envió de almacenes."},
};

// A document that cannot be read is told by each upload with its own words and the database's
// message (and, for articles and kits, the id of the row it stopped at); the run goes on.
TEST_F(RunTest, EachUploadTellsAFillerFailureWithItsOwnWords) {
  // Removing the role's rights on each catalogue's table makes the reading of its document fail
  // under the admin user.
  for (const CatalogueWords& words : kCatalogueWords)
    company().ExecuteSql(std::string("REVOKE ALL ON ") + words.table +
                         " FROM ROLE USUARIO_MICROSIP");
  // These two tables are read by the customers' and the articles' and kits' documents, so those
  // uploads fail in the same way.
  company().ExecuteSql("REVOKE ALL ON DIRS_CLIENTES FROM ROLE USUARIO_MICROSIP");
  company().ExecuteSql("REVOKE ALL ON LINEAS_ARTICULOS FROM ROLE USUARIO_MICROSIP");
  Run({}, company().CompanyAs(fixture::kErpAdmin));
  const std::vector<std::string> lines = LinesWith("Error al crear xml");
  // Nine catalogues plus customers, articles and kits give 12 lines.
  ASSERT_EQ(lines.size(), std::size(kCatalogueWords) + 3);
  // In the run's order: eight catalogues, the customers, the warehouses, the articles, the kits.
  const std::size_t customers = std::size(kCatalogueWords) - 1;
  for (std::size_t i = 0; i < std::size(kCatalogueWords); ++i) {
    const std::string& line = lines[i < customers ? i : i + 1];
    EXPECT_THAT(line, StartsWith(kCatalogueWords[i].filler_error)) << i;
    EXPECT_THAT(line, EndsWith(std::string("TABLE ") + kCatalogueWords[i].table)) << i;
  }
  // The customers' words have no blank after their comma, and name no row.
  EXPECT_EQ(lines[customers],
            "Error al crear xml de clientes:XML clientes,no permission for SELECT access to TABLE "
            "TIPOS_CLIENTES");
  // Articles and kits name the row they stopped at (the first of its block) right after the
  // message.
  const std::string articles =
      "Error al crear xml de articulos:XML de artículos, no permission for SELECT access to TABLE "
      "LINEAS_ARTICULOS";
  // The article block reports row 1 and the kit block row 4, written with no separator after the
  // message.
  EXPECT_EQ(lines[customers + 2], articles + "1");
  EXPECT_EQ(lines[customers + 3], articles + "4");
  // The kits' document failed, so no kits' post goes out.
  EXPECT_EQ(Requests("Productos_kit").size(), 0u);
}

// The run's connection to the company database, ended by the server once the version check went
// out: every upload tells the lost connection with its own words, as it tells a line to the
// platform that drops.
TEST_F(RunTest, AConnectionToTheCompanyThatTheServerEndsIsToldAsLostByEveryUpload) {
  // The hook runs when the version check arrives. Deleting from MON$ATTACHMENTS ends every other
  // user connection (flag 0) and keeps the test's own, so the run's connection is gone before any
  // upload reads the database.
  platform().Script("ConsultarVersion", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                      company().ExecuteSql(
                          "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                          "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
                    }));
  const std::vector<std::string> lines = Run();
  std::vector<std::string> expected;
  // The first eight catalogues come before the customers.
  for (std::size_t i = 0; i < std::size(kCatalogueWords) - 1; ++i)
    expected.push_back(std::string(kCatalogueWords[i].general) + "\n" +
                       kCatalogueWords[i].general_lost);
  // The customers' lost line ends at ".Json:" with nothing after it, since no request was built.
  expected.push_back(
      "Error general, envió de clientes.\nLa conexión de internet se perdió, envió de clientes..Json:");
  expected.push_back(std::string(kCatalogueWords[8].general) + "\n" +
                     kCatalogueWords[8].general_lost);
  expected.push_back(
      "Error general, envió de artículos.\nLa conexión de internet se perdió, envió de artículos.");
  expected.push_back(
      "Error general, envió de artículos kits.\nLa conexión de internet se perdió, envió de "
      "artículos kits.");
  // One extra line: the error summary that closes the run.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
  EXPECT_THAT(lines.back(), StartsWith("La carga inicial terminó con errores: "));
  // No upload reached the platform; each failed while reading the database.
  EXPECT_EQ(platform().Requests().size(), 1u);
}

// A line that drops during each small catalogue's post is told with that catalogue's words for a
// lost connection; any other failure of the post, with its general words and the client's message.
TEST_F(RunTest, EachCatalogueTellsAFailedPostWithItsOwnWords) {
  sorvel::LineRelay line(platform().port(), {});
  SetPrefer("UrlWebservice", line.base_url());
  // The relay is cut on each catalogue post, so all nine catalogues tell a lost connection, in run
  // order.
  platform().Script("CargaInicial", CutsTheLine(line));
  Run();
  std::vector<std::string> lost;
  for (const CatalogueWords& words : kCatalogueWords)
    lost.push_back(std::string(words.general) + "\n" + words.general_lost);
  EXPECT_EQ(LinesWith("se perdió, envió de"), lost);

  // A second run with a script whose posts fail without a dropped line; the words must then differ
  // from the lost-connection ones.
  platform().Script("CargaInicial", MethodScript::Endless(200));
  Run();
  const std::vector<std::string> general = LinesWith("Error general");
  // LinesWith sees only the latest run, since the first run's nine lost lines also start with
  // "Error general" and are not counted.
  ASSERT_EQ(general.size(), std::size(kCatalogueWords));
  for (std::size_t i = 0; i < general.size(); ++i) {
    EXPECT_THAT(general[i], StartsWith(std::string(kCatalogueWords[i].general) + "\n")) << i;
    EXPECT_THAT(general[i], Not(HasSubstr("se perdió"))) << i;
    // The text after the first newline is the same for all nine, so that part comes from the
    // client and not from the catalogue.
    EXPECT_EQ(general[i].substr(general[i].find('\n')), general[0].substr(general[0].find('\n')));
  }
}

}  // namespace
}  // namespace tarv::configurator::initialload
