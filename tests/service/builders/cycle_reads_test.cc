// What the builders keep for one send cycle (catalogue names, free-field
// definitions and list entries): kept within the cycle, read again after
// BeginCycle() or a failure, and the same documents as reading everything
// for each element.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/statement.h"
#include "service/builders/cycle_cache.h"
#include "tests/service/builders/company_session.h"

namespace tarv::service::builders {
namespace {

TEST(CycleCacheTest, LoadsEachKeyOnceUntilCleared) {
  CycleCache<int, std::string> cache;
  int loads = 0;
  auto load = [&] { return "load " + std::to_string(++loads); };
  EXPECT_EQ(cache.Get(1, load), "load 1");
  EXPECT_EQ(cache.Get(1, load), "load 1");
  EXPECT_EQ(cache.Get(2, load), "load 2");
  cache.Clear();
  EXPECT_EQ(cache.Get(1, load), "load 3");
}

TEST(CycleCacheTest, FailedLoadKeepsNothing) {
  CycleCache<int, std::string> cache;
  EXPECT_THROW(cache.Get(1, []() -> std::string { throw std::runtime_error("read failed"); }),
               std::runtime_error);
  EXPECT_EQ(cache.Get(1, [] { return std::string("read"); }), "read");
}

class CycleReadsTest : public ::testing::Test {
 protected:
  std::string Cliente(int id) {
    std::string error;
    const std::string text = TextOf(session_.builders().BuildClientes(id), error);
    EXPECT_EQ(error, "");
    return text;
  }

  fixture::TestCompany company_;
  CompanySession session_{company_};
};

TEST_F(CycleReadsTest, ChangeShowsFromTheNextCycle) {
  struct ChangeCase {
    const char* what;
    const char* change;
    const char* shown;  // a part of the customer document after the next cycle starts
  };
  const ChangeCase cases[] = {
      {"city renamed", "UPDATE CIUDADES SET NOMBRE = 'Zapopan' WHERE CIUDAD_ID = 1",
       "<Ciudad>Zapopan</Ciudad>"},
      {"seller renamed", "UPDATE VENDEDORES SET NOMBRE = 'Ana Ruiz' WHERE VENDEDOR_ID = 1",
       "<Vendedor>Ana Ruiz</Vendedor>"},
      {"free field added",
       "INSERT INTO ATRIBUTOS (ATRIBUTO_ID, CLAVE_OBJETO, NOMBRE, NOMBRE_COLUMNA, TIPO) "
       "VALUES (9002, 'CLIENTES', 'Giro otra vez', 'GIRO', 'C')",
       "<Campo><Tipo>Texto</Tipo><Nombre>Giro otra vez</Nombre><Valor>Ferretería</Valor></Campo></Campos>"},
      {"list entry renamed",
       "UPDATE LISTAS_ATRIBUTOS SET VALOR_DESPLEGADO = 'Mayoreo' WHERE LISTA_ATRIB_ID = 101",
       "<ValorLista><Atri>Mayoreo</Atri></ValorLista><ValorLista><Atri>Minorista</Atri></ValorLista></Valores>"
       "<Seleccionado>Mayoreo</Seleccionado>"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    session_.builders().BeginCycle();
    const std::string before = Cliente(2);
    ASSERT_EQ(before.find(c.shown), std::string::npos) << before;
    session_.Execute(c.change);
    // Within the cycle the kept rows serve.
    EXPECT_EQ(Cliente(2), before);
    session_.builders().BeginCycle();
    const std::string after = Cliente(2);
    EXPECT_NE(after.find(c.shown), std::string::npos) << after;
  }
}

TEST_F(CycleReadsTest, FailureForgetsTheKeptRows) {
  Cliente(2);
  session_.Execute("UPDATE CIUDADES SET NOMBRE = 'Zapopan' WHERE CIUDAD_ID = 1");
  std::string error;
  EXPECT_EQ(TextOf(session_.builders().BuildArticulos(5), error), "");  // its picture is not a JPEG
  ASSERT_NE(error, "");
  const std::string after = Cliente(2);
  EXPECT_NE(after.find("<Ciudad>Zapopan</Ciudad>"), std::string::npos) << after;
}

TEST_F(CycleReadsTest, ChosenListEntryFromAnyList) {
  struct ChosenCase {
    const char* segmento;  // the stored LISTA_ATRIB_ID of the customer's list field
    const char* seleccionado;
  };
  const ChosenCase cases[] = {
      {"102", "Minorista"},  // an entry of the field's own list
      {"104", "Invierno"},   // an entry of the articles' list field
      {"999", ""},           // no entry
      {"NULL", ""},
  };
  for (const ChosenCase& c : cases) {
    SCOPED_TRACE(c.segmento);
    session_.Execute(std::string("UPDATE LIBRES_CLIENTES SET SEGMENTO = ") + c.segmento +
                     " WHERE CLIENTE_ID = 2");
    const std::string text = Cliente(2);
    EXPECT_NE(
        text.find(
            "<Nombre>Segmento</Nombre><Valores><ValorLista><Atri>Mayorista</Atri></ValorLista>"
            "<ValorLista><Atri>Minorista</Atri></ValorLista></Valores><Seleccionado>" +
            std::string(c.seleccionado) + "</Seleccionado>"),
        std::string::npos)
        << text;
  }
}

TEST_F(CycleReadsTest, RefusedColumnNameRunsNoStatement) {
  // Were the name ever run, the sequence would move.
  session_.Execute("CREATE SEQUENCE TARV_PROBE");
  const std::string column = "GEN_ID(TARV_PROBE, 1)";
  session_.Execute(
      "INSERT INTO ATRIBUTOS (ATRIBUTO_ID, CLAVE_OBJETO, NOMBRE, NOMBRE_COLUMNA, TIPO) "
      "VALUES (9003, 'CLIENTES', 'Sonda', '" +
      column + "', 'C')");
  for (int build = 0; build < 2; ++build) {
    std::string error;
    EXPECT_EQ(TextOf(session_.builders().BuildClientes(2), error), "");
    EXPECT_EQ(error, "La columna del campo libre no existe en LIBRES_CLIENTES: " + column);
  }
  fb::Statement probe(session_.read(), "SELECT GEN_ID(TARV_PROBE, 0) AS VALOR FROM RDB$DATABASE");
  probe.Open();
  ASSERT_TRUE(probe.Fetch());
  EXPECT_EQ(probe.GetInt("VALOR"), 0);
}

TEST_F(CycleReadsTest, KindWithoutFreeFieldsReadsNoValues) {
  // Without its values table, any read of values would fail the document.
  session_.Execute("DELETE FROM ATRIBUTOS WHERE CLAVE_OBJETO = 'COT_VE'");
  session_.Execute("DROP TABLE LIBRES_COT_VE");
  std::string error;
  const std::string text = TextOf(session_.builders().BuildCotizaciones(501), error);
  EXPECT_EQ(error, "");
  EXPECT_NE(text.find("</Encabezado><Campos></Campos><Detalles>"), std::string::npos) << text;

  session_.Execute("DELETE FROM ATRIBUTOS WHERE CLAVE_OBJETO = 'CLIENTES'");
  session_.Execute("DROP TABLE LIBRES_CLIENTES");
  const std::string cliente = Cliente(2);
  EXPECT_NE(cliente.find("</Claves><Campos></Campos></Cliente>"), std::string::npos) << cliente;
}

}  // namespace
}  // namespace tarv::service::builders
