// The block uploads of customers, articles and kits against the substitute platform.
#include <atomic>
#include <stop_token>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/sorvel/line_relay.h"
#include "tests/configurator/initialload/load_fixture.h"

namespace tarv::configurator::initialload {
namespace {

using sorvel::MethodScript;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using BlockUploadTest = InitialLoadTest;

// Ids from first to last inclusive; empty when first is above last.
std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// With Num_Reg 3 each block starts at the previous block's last id. Seven active articles give
// {1,2,3}, {3,4,5}, {5,6,7}, and the total adds the block sizes, 3+3+3 = 9, counting ids 3 and 5
// twice.
TEST_F(BlockUploadTest, BlocksOverlapByTheirLastRowAndTheTotalCountsRepeats) {
  NoCustomers();
  SetPrefer("Num_Reg", "3");
  const std::vector<std::string> lines = Run();
  EXPECT_THAT(Blocks("Productos"),
              ElementsAre(ElementsAre(1, 2, 3), ElementsAre(3, 4, 5), ElementsAre(5, 6, 7)));
  // The articles' lines end with their total, then come the kits' single block and their total of
  // 2.
  EXPECT_THAT(LinesWith("artículos"),
              ElementsAre("El bloque 1 de envió de artículos término correctamente.",
                          "El bloque 2 de envió de artículos término correctamente.",
                          "El bloque 3 de envió de artículos término correctamente.",
                          "Total de artículos enviados:9",
                          "El bloque 1 de envió de artículos término correctamente.",
                          "Total de artículos kits enviados:2"));
  // A completed pass puts both resume points back to 0.
  EXPECT_EQ(ResumePoint("ARTICULOS"), 0);
  EXPECT_EQ(ResumePoint("ARTICULOS_KITS"), 0);
}

TEST_F(BlockUploadTest, ARunStoppedAfterAnAcceptedBlockResumesWithItsLastArticle) {
  NoCustomers();
  SetPrefer("Num_Reg", "3");
  // The stop is requested from the hook on the second post, so block 2 has already been sent when
  // the run notices.
  std::stop_source stop;
  std::atomic<int> posted{0};
  platform().Script("Productos", MethodScript::WithHook([&](const sorvel::RecordedRequest&) {
                      if (++posted == 2)
                        stop.request_stop();  // while the second block waits for its reply
                    }));
  Run(stop.get_token());
  // Only two blocks went out, and block 2 is still logged as accepted.
  EXPECT_THAT(Blocks("Productos"), ElementsAre(ElementsAre(1, 2, 3), ElementsAre(3, 4, 5)));
  EXPECT_THAT(LinesWith("El bloque 2 de envió"),
              ElementsAre("El bloque 2 de envió de artículos término correctamente."));
  // A stopped pass writes no total and the kits pass does not run.
  EXPECT_THAT(LinesWith("Total de artículos"), IsEmpty());
  EXPECT_TRUE(Requests("Productos_kit").empty());
  // The resume point is the last id of the last accepted block, 5.
  EXPECT_EQ(ResumePoint("ARTICULOS"), 5);

  // The second run starts again at 5 and sends it with 6 and 7. Its total counts only this run's 3
  // rows, while Blocks still lists every block recorded so far.
  Run();
  EXPECT_THAT(Blocks("Productos"),
              ElementsAre(ElementsAre(1, 2, 3), ElementsAre(3, 4, 5), ElementsAre(5, 6, 7)));
  EXPECT_THAT(LinesWith("Total de artículos enviados"),
              ElementsAre("Total de artículos enviados:3"));
  EXPECT_EQ(ResumePoint("ARTICULOS"), 0);
}

TEST_F(BlockUploadTest, AResumePointAboveTheHighestIdSendsAndLogsNothing) {
  // A resume point of 100 for ARTICULOS, above every article id.
  company().ExecuteSql(
      "INSERT INTO QXTARV_ULT_REG (ULT_REG_ID, ELEMENTO_ID, NOM_TABLA, PROCESO_ID) "
      "VALUES (9001, 100, 'ARTICULOS', 0)");
  Run();
  EXPECT_TRUE(Requests("Productos").empty());
  EXPECT_THAT(LinesWith("Total de artículos enviados"), IsEmpty());
  // The only block line left is the kits' one.
  EXPECT_THAT(LinesWith("de envió de artículos"),
              ElementsAre("El bloque 1 de envió de artículos término "
                          "correctamente."));  // the kits'
  // A pass that sends nothing keeps the resume point as it was instead of setting it back to 0.
  EXPECT_EQ(ResumePoint("ARTICULOS"), 100);
}

TEST_F(BlockUploadTest, NoActiveArticlesCloseThePassAtOnce) {
  // Every article marked 'B', so no article is active.
  company().ExecuteSql("UPDATE ARTICULOS SET ESTATUS = 'B'");
  Run();
  EXPECT_TRUE(Requests("Productos").empty());
  EXPECT_TRUE(Requests("Productos_kit").empty());
  // Totals of 0 are still logged, and the run ends as a success.
  EXPECT_THAT(LinesWith("artículos"),
              ElementsAre("Total de artículos enviados:0", "Total de artículos kits enviados:0"));
  EXPECT_EQ(ResumePoint("ARTICULOS"), 0);
  EXPECT_EQ(report_.lines().back(), "El proceso término correctamente.");
}

TEST_F(BlockUploadTest, CustomersAreThoseOfTheListedTypesUnlessAllAreAsked) {
  struct Case {
    const char* option;
    const char* listed_types;  // SQL that fills QXTARV_TIPOS_CLIENTES, or nullptr
    std::vector<int> sent;     // ids with an element
    const char* total;
  } cases[] = {
      {"O", nullptr,
       [] {
         // Option O: 3 + 150 = 153 ids sent against a total of 155.
         std::vector<int> ids{1, 2, 3};
         for (int id : Range(101, 250)) ids.push_back(id);
         return ids;
       }(),
       "Total de clientes enviados:155"},
      {"T", nullptr, {}, "Total de clientes enviados:0"},
      {"T",
       "INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (1, 2)",
       [] {
         // Option T with only type 2 listed: 2 + 150 = 152 ids sent against a total of 153.
         std::vector<int> ids{2, 3};
         for (int id : Range(101, 250)) ids.push_back(id);
         return ids;
       }(),
       "Total de clientes enviados:153"},
  };
  // The cases share the fixture and run in order: the type inserted for the third case stays, and
  // Blocks keeps earlier runs' blocks, hence the before count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    SetPrefer("OpcClientes", c.option);
    // A block size of 1000 fits every customer into one block.
    SetPrefer("Num_Reg", "1000");
    if (c.listed_types != nullptr) company().ExecuteSql(c.listed_types);
    const std::size_t before = Requests("Clientes").size();
    Run();
    const std::vector<std::vector<int>> blocks = Blocks("Clientes");
    if (c.sent.empty()) {
      // With no customer to send, no Clientes block is posted at all.
      EXPECT_EQ(blocks.size(), before);
    } else {
      ASSERT_EQ(blocks.size(), before + 1);
      EXPECT_EQ(blocks.back(), c.sent);  // 4 has no type and 5 no main address: counted, not sent
    }
    EXPECT_THAT(LinesWith("Total de clientes"), Contains(c.total));
  }
}

TEST_F(BlockUploadTest, AnArticleWithoutAListPriceHasEmptyPriceAndCurrency) {
  Run();
  const std::vector<sorvel::RecordedRequest> articles = Requests("Productos");
  // A single Productos request holds every article, and the fragment below is searched in it.
  ASSERT_EQ(articles.size(), 1u);
  EXPECT_THAT(
      articles[0].xml,
      HasSubstr("<IdMicrosip>3</IdMicrosip><Nombre>Cinta métrica 5 m</Nombre>"
                "<Linea>Herramientas</Linea><UMed>PZA</UMed><Contenido>1</Contenido>"
                "<Clave>CINTA-03</Clave><Rol>N</Rol><Imagen></Imagen><PrecioLista></PrecioLista>"
                "<Moneda></Moneda>"));
}

TEST_F(BlockUploadTest, APictureThatDoesNotDecodeAsAJpegEndsTheArticlesButNotTheKits) {
  const struct {
    const char* picture;  // the new value of article 5's picture
    const char* line;
  } cases[] = {
      {"'GIF89a'",
       "Error al crear xml de articulos:La imagen del artículo 5 no es una imagen JPEG."},
      // The stored JPEG of article 1 cut short.
      {"(SELECT SUBSTRING(IMAGEN FROM 1 FOR 400) FROM IMAGENES_ARTICULOS WHERE ARTICULO_ID = 1)",
       "Error al crear xml de articulos:La imagen del artículo 5 no se puede leer como imagen JPEG (Premature end "
       "of JPEG file)."},
  };
  // Kits are posted once per run, so after the n-th case there are n kit requests.
  std::size_t run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    ++run;
    // Only article 5's picture changes; the other articles keep theirs.
    company().ExecuteSql(std::string("UPDATE IMAGENES_ARTICULOS SET IMAGEN = ") + c.picture +
                         " WHERE ARTICULO_ID = 5");
    Run();
    // A bad picture stops the articles before any article request is posted.
    EXPECT_TRUE(Requests("Productos").empty());
    EXPECT_THAT(LinesWith("xml de articulos"), ElementsAre(c.line));
    EXPECT_EQ(Requests("Productos_kit").size(), run);
    // Only the kits' total is logged; the articles' pass ends without one.
    EXPECT_THAT(LinesWith("Total de artículos"), ElementsAre("Total de artículos kits enviados:2"));
    // The kits end well, the run does not: its last line names the article that stopped the
    // articles.
    EXPECT_EQ(
        last_run().back(),
        "La carga inicial terminó con errores: el envío de artículos se detuvo en el artículo 5 y quedaron 7 "
        "artículos sin enviar.");
  }
}

TEST_F(BlockUploadTest, KitComponentsCarryTwoDecimalsAndArticleComponentsTheirStoredUnits) {
  Run();
  const std::vector<sorvel::RecordedRequest> kits = Requests("Productos_kit");
  ASSERT_EQ(kits.size(), 1u);
  // Components of a kit show their units with two decimals, e.g. 5.00.
  EXPECT_EQ(
      kits[0].xml,
      "<Articulos_kit><Articulo_kit><IdMicrosip>4</IdMicrosip><Nombre>Juego de brocas</Nombre><Rol>S</Rol>"
      "<Componentes><Componente><ArticuloID>2</ArticuloID><Unidades>5.00</Unidades></Componente>"
      "</Componentes></Articulo_kit><Articulo_kit><IdMicrosip>6</IdMicrosip><Nombre>Kit de herramientas "
      "básico</Nombre><Rol>S</Rol><Componentes><Componente><ArticuloID>1</ArticuloID><Unidades>1.00"
      "</Unidades></Componente><Componente><ArticuloID>2</ArticuloID><Unidades>2.00</Unidades></Componente>"
      "</Componentes></Articulo_kit></Articulos_kit>");
  const std::vector<sorvel::RecordedRequest> articles = Requests("Productos");
  ASSERT_EQ(articles.size(), 1u);
  // The same components inside an article show the stored units without decimals, e.g. 1 and 2.
  EXPECT_THAT(articles[0].xml,
              HasSubstr("<Componentes><Componente><ArticuloID>1</ArticuloID><Unidades>1</Unidades>"
                        "</Componente><Componente><ArticuloID>2</ArticuloID><Unidades>2</Unidades>"
                        "</Componente></Componentes>"));
}

TEST_F(BlockUploadTest, ABlockSizeOfOneSendsEachRowOnceAndEnds) {
  NoCustomers();
  SetPrefer("Num_Reg", "1");
  Run();
  // Block size 1 sends each id alone and once, so the article total is 7 with no repeats.
  EXPECT_THAT(Blocks("Productos"),
              ElementsAre(ElementsAre(1), ElementsAre(2), ElementsAre(3), ElementsAre(4),
                          ElementsAre(5), ElementsAre(6), ElementsAre(7)));
  // Kits 4 and 6 likewise go one per block.
  EXPECT_THAT(Blocks("Productos_kit"), ElementsAre(ElementsAre(4), ElementsAre(6)));
  EXPECT_THAT(LinesWith("Total de artículos"),
              ElementsAre("Total de artículos enviados:7", "Total de artículos kits enviados:2"));
}

TEST_F(BlockUploadTest, ABlockSizeOfOneResumesWithTheLastAcceptedRowAndGoesOn) {
  NoCustomers();
  SetPrefer("Num_Reg", "1");
  // Resume point 3: the pass restarts with that last accepted row itself.
  company().ExecuteSql(
      "INSERT INTO QXTARV_ULT_REG (ULT_REG_ID, ELEMENTO_ID, NOM_TABLA, PROCESO_ID) "
      "VALUES (9001, 3, 'ARTICULOS', 0)");
  Run();
  // Ids 3 through 7 give five blocks and a total of 5, and the finished pass resets the resume
  // point.
  EXPECT_THAT(Blocks("Productos"), ElementsAre(ElementsAre(3), ElementsAre(4), ElementsAre(5),
                                               ElementsAre(6), ElementsAre(7)));
  EXPECT_THAT(LinesWith("Total de artículos enviados"),
              ElementsAre("Total de artículos enviados:5"));
  EXPECT_EQ(ResumePoint("ARTICULOS"), 0);
}

TEST_F(BlockUploadTest, RowsThatVanishDuringThePassEndIt) {
  NoCustomers();
  // Block size 2 makes the first block {1, 2}, whose acceptance writes resume point 2 and fires
  // the trigger below.
  SetPrefer("Num_Reg", "2");
  struct Case {
    const char* vanishing;  // the articles deactivated once the first block is accepted
    std::vector<std::vector<int>> blocks;  // sent by the pass
  } cases[] = {
      {"ARTICULO_ID > 3", {{1, 2}, {2, 3}}},   // the next block holds only the last row again
      {"ARTICULO_ID >= 3", {{1, 2}, {2, 3}}},  // the next block finds no row at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vanishing);
    // Reactivates articles 1 to 7, so each case starts from the rows the previous case
    // deactivated.
    company().ExecuteSql("UPDATE ARTICULOS SET ESTATUS = 'A' WHERE ARTICULO_ID <= 7");
    // The first accepted block's resume point deactivates the rows, while the second block is on
    // its way.
    company().ExecuteSql(
        std::string("CREATE OR ALTER TRIGGER VANISH FOR QXTARV_ULT_REG ACTIVE AFTER INSERT OR "
                    "UPDATE AS BEGIN IF (NEW.NOM_TABLA = 'ARTICULOS' AND NEW.ELEMENTO_ID = 2) THEN "
                    "UPDATE ARTICULOS SET ESTATUS = 'B' WHERE ") +
        c.vanishing + "; END");
    // Blocks accumulates across runs, so only the blocks after before belong to this case.
    const std::size_t before = Blocks("Productos").size();
    Run();
    const std::vector<std::vector<int>> blocks = Blocks("Productos");
    EXPECT_EQ(
        std::vector<std::vector<int>>(blocks.begin() + static_cast<long>(before), blocks.end()),
        c.blocks);
    // Two blocks of two give a total of 4 in both cases, and the pass still resets its resume
    // point.
    EXPECT_THAT(LinesWith("Total de artículos enviados"),
                Contains("Total de artículos enviados:4"));
    EXPECT_EQ(ResumePoint("ARTICULOS"), 0);
  }
}

TEST_F(BlockUploadTest, RejectedAndUndeliveredBlocksAreLoggedWithTheirBodyAndKeepTheResumePoint) {
  SetPrefer("Num_Reg", "1000");
  // Each method gets a different failure: a busy service, a refusal in a 200 reply, and a gateway
  // error.
  platform().Script("Clientes", MethodScript::Answer(503, "ocupado"));
  platform().Script("Productos", MethodScript::Answer(200, "rechazado"));
  platform().Script("Productos_kit", MethodScript::Answer(502, "sin puerta"));
  Run();
  const std::string customers_body = Requests("Clientes")[0].raw_body;
  const std::string articles_body = Requests("Productos")[0].raw_body;
  const std::string kits_body = Requests("Productos_kit")[0].raw_body;
  // Blanks the access key in a copy of the body so it matches the logged form; if the key is
  // absent, find gives npos and replace throws std::out_of_range.
  const auto without_key = [](std::string body) {
    const std::string key = "\"accesskey\":\"" + std::string(kKey) + "\"";
    return body.replace(body.find(key), key.size(), "\"accesskey\":\"\"");
  };
  EXPECT_THAT(
      LinesWith(".Json:"),
      ElementsAre("Error en conexión de clientes: 503, ocupado.Json:" + without_key(customers_body),
                  "Error en envió de artículos: rechazado.Json:" + without_key(articles_body),
                  "Error en conexión de artículos: 502,sin puerta.Json:" + without_key(kits_body)));
  // No logged line may contain the access key.
  for (const std::string& line : report_.lines())
    EXPECT_THAT(line, Not(HasSubstr(std::string(kKey))));
  // The passes are complete all the same: their resume points go back to the start.
  EXPECT_EQ(ResumePoint("CLIENTES"), 0);
  // The customers' total still counts all 155 despite the rejected block.
  EXPECT_THAT(LinesWith("Total de"), Contains("Total de clientes enviados:155"));
  // But none of them ends as a success, and neither does the run.
  EXPECT_THAT(
      LinesWith("El proceso"),
      ElementsAre(
          "El proceso terminó con errores: Sorvel no aceptó 1 de 1 bloque de clientes.",
          "El proceso terminó con errores: Sorvel no aceptó 1 de 1 bloque de artículos.",
          "El proceso terminó con errores: Sorvel no aceptó 1 de 1 bloque de artículos kits."));
  // The run's last line joins each pass's failure with "; ".
  EXPECT_EQ(
      last_run().back(),
      "La carga inicial terminó con errores: Sorvel no aceptó 1 de 1 bloque de clientes; Sorvel no aceptó 1 de "
      "1 bloque de artículos; Sorvel no aceptó 1 de 1 bloque de artículos kits.");
}

// The words of every block kind for a block the platform refused, one it did not take, and one
// whose line dropped, row by row of the table of kinds.
TEST_F(BlockUploadTest, EachKindTellsABlockThatDidNotGoThroughWithItsOwnWords) {
  // One block per kind at size 1000.
  SetPrefer("Num_Reg", "1000");
  const char* const metodos[] = {"Clientes", "Productos", "Productos_kit"};
  const auto without_key = [](std::string body) {
    const std::string key = "\"accesskey\":\"" + std::string(kKey) + "\"";
    return body.replace(body.find(key), key.size(), "\"accesskey\":\"\"");
  };
  const struct {
    MethodScript answer;
    const char* leads[3];  // customers, articles, kits
  } cases[] = {
      {MethodScript::Answer(200, "rechazado"),
       {"Error en envió de clientes: 200, rechazado", "Error en envió de artículos: rechazado",
        "Error en envió de artículos: rechazado"}},
      {MethodScript::Answer(503, "ocupado"),
       {"Error en conexión de clientes: 503, ocupado",
        "Error en conexión de artículos: 503,ocupado",
        "Error en conexión de artículos: 503,ocupado"}},
  };
  for (const auto& c : cases) {
    // All three methods get the same answer within a case.
    for (const char* metodo : metodos) platform().Script(metodo, c.answer);
    // Requests are counted from here, so the count covers only this run.
    const std::size_t before = platform().Requests().size();
    Run();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(metodos); ++i) {
      const std::vector<sorvel::RecordedRequest> posts = Requests(metodos[i]);
      ASSERT_FALSE(posts.empty());
      // Each expected line is the kind's lead plus the blanked body of its latest post, in the
      // order customers, articles, kits.
      expected.push_back(std::string(c.leads[i]) + ".Json:" + without_key(posts.back().raw_body));
    }
    EXPECT_EQ(LinesWith(".Json:"), expected) << c.leads[0];
    // Both kinds of answer lead to the same number of requests per run.
    EXPECT_EQ(platform().Requests().size() - before, 13u);
  }

  // A relay in front of the platform's port, which the scripted answers can cut.
  sorvel::LineRelay line(platform().port(), {});
  // The program is pointed at the relay, so its posts pass through it.
  SetPrefer("UrlWebservice", line.base_url());
  for (const char* metodo : metodos) {
    platform().Script(metodo, CutsTheLine(line));
  }
  Run();
  const std::vector<std::string> lost = LinesWith("se perdió");
  ASSERT_EQ(lost.size(), 3u);
  // Only the customers' lost-line message carries the Json body; the articles' and kits' messages
  // end with their own text.
  EXPECT_EQ(lost[0],
            "Error general, envió de clientes.\nLa conexión de internet se perdió, envió de "
            "clientes..Json:" +
                without_key(Requests("Clientes").back().raw_body));
  EXPECT_EQ(lost[1],
            "Error general, envió de artículos.\nLa conexión de internet se perdió, envió de "
            "artículos.");
  EXPECT_EQ(lost[2],
            "Error general, envió de artículos kits.\nLa conexión de internet se perdió, envió de "
            "artículos kits.");
}

TEST_F(BlockUploadTest, ANegativeBlockSizePassesTheCheckAndFailsEachBlockUpload) {
  // A negative block size; each of the three passes then fails its upload with a general error.
  SetPrefer("Num_Reg", "-5");
  Run();
  const std::vector<std::string> failures = LinesWith("Error general");
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_THAT(failures[0], StartsWith("Error general, envió de clientes.\n"));
  // Only the customers' failure is checked for the Json body.
  EXPECT_THAT(failures[0], HasSubstr(".Json:"));
  EXPECT_THAT(failures[1], StartsWith("Error general, envió de artículos.\n"));
  EXPECT_THAT(failures[2], StartsWith("Error general, envió de artículos kits.\n"));
  EXPECT_EQ(Requests("CargaInicial").size(), 9u);
}

TEST_F(BlockUploadTest, TheInitialLoadWritesItsOwnFormsIntoTheSharedDocuments) {
  SetPrefer("Num_Reg", "1000");
  // Character 31 inside the e-mail and a slash in the postal code of address 2.
  company().ExecuteSql(
      "UPDATE DIRS_CLIENTES SET EMAIL = 'compras' || ASCII_CHAR(31) || '@aguila.example', "
      "CODIGO_POSTAL = '44/100' WHERE DIR_CLI_ID = 2");
  // Leading and trailing spaces in the tax name.
  company().ExecuteSql("UPDATE IMPUESTOS SET NOMBRE = ' IVA 16% ' WHERE IMPUESTO_ID = 1");
  Run();
  const std::string articles = Requests("Productos")[0].xml;
  // Notes without characters 30 and 31, the tax untrimmed, letters with accents as they are.
  EXPECT_THAT(articles,
              HasSubstr("<IdMicrosip>1</IdMicrosip><Nombre>Martillo de uña 16 oz</Nombre>"));
  EXPECT_THAT(
      articles,
      HasSubstr("<Impuesto> IVA 16% </Impuesto><Almacenable>S</Almacenable>"
                "<Notas>Mango de fibraGarantía de por vidaUso rudo</Notas><Estatus>A</Estatus>"));
  const std::string customers = Requests("Clientes")[0].xml;
  // The e-mail without character 31, the postal code escaped, free fields before keys.
  EXPECT_THAT(customers, HasSubstr("<Email>compras@aguila.example</Email>"));
  EXPECT_THAT(customers, HasSubstr("<CodigoPostal>44/100</CodigoPostal>"));
  // The raw JSON body escapes the slash as \/, while the xml has it plain.
  EXPECT_THAT(Requests("Clientes")[0].raw_body, HasSubstr("<CodigoPostal>44\\/100</CodigoPostal>"));
  EXPECT_THAT(customers,
              HasSubstr("<Notas>Entrega por la mañana</Notas><Campos><Campo><Tipo>Texto</Tipo>"));
  EXPECT_THAT(customers,
              HasSubstr("</Campos><Claves><Clave><RolClave>ALT-0002</RolClave>"
                        "<ClaveAlterna>Clave alterna</ClaveAlterna></Clave></Claves></Cliente>"));
}

TEST_F(BlockUploadTest, ProgressCountsEachRowOnceUpToItsTotal) {
  NoCustomers();
  SetPrefer("Num_Reg", "3");
  Run();
  std::vector<ProgressStep> articles;
  for (const ProgressStep& step : report_.progress()) {
    if (step.upload == "Artículos") articles.push_back(step);
  }
  // Steps go 0, 3, 5, 7 of 7. Each block adds only rows not yet counted, so the overlapping ids 3
  // and 5 advance progress once, unlike the total of 9.
  EXPECT_THAT(articles,
              ElementsAre(ProgressStep{"Artículos", 0, 7}, ProgressStep{"Artículos", 3, 7},
                          ProgressStep{"Artículos", 5, 7}, ProgressStep{"Artículos", 7, 7}));
}

}  // namespace
}  // namespace tarv::configurator::initialload
