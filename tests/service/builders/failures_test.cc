// Builder failures (a refused free-field column, a picture that is not a
// JPEG, a failing statement): each gives an error text, no document, and a
// restarted read. Also rows that are missing where the builder expects one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/builders/article_picture.h"
#include "service/builders/free_fields.h"
#include "service/platform/platform_envelope.h"
#include "tests/service/builders/company_session.h"

namespace tarv::service::builders {
namespace {

// gtest makes a new fixture for each test, so each test's session starts with a restart count of
// zero.
class BuilderFailuresTest : public ::testing::Test {
 protected:
  fixture::TestCompany company_;
  CompanySession session_{company_};
};

// A name is accepted only when, trimmed of controls and blanks, it matches a column of
// LIBRES_ARTICULOS in either letter case. An accepted name is written trimmed but in its given
// case, so "color" stays lower case. SQL fragments, unknown names, a column of the customers'
// table, lists, quoted names and empty text all throw Failure.
TEST_F(BuilderFailuresTest, FreeFieldColumnMustBeAColumnOfTheValuesTable) {
  struct ColumnCase {
    const char* column;
    bool accepted;
  };
  const ColumnCase cases[] = {
      {"COLOR", true},
      {"color", true},
      {" PESO_KG ", true},
      {"NOMBRE FROM RDB$DATABASE --", false},
      {"NOEXISTE", false},
      {"GIRO", false},  // a column of the customers' values table
      {"COLOR, NOMBRE", false},
      {"\"COLOR\"", false},
      {"", false},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.column);
    // Alone, and after a column that is accepted: each column is checked.
    const std::vector<std::string> alone = {c.column};
    // Putting the case after the accepted TEMPORADA shows the check covers every column in the
    // list, not just the first. Accepted columns get the aliases V0, V1 in their list order.
    const std::vector<std::string> second = {"TEMPORADA", c.column};
    if (c.accepted) {
      const std::string name(TrimControlAndBlank(c.column));
      EXPECT_EQ(
          FreeFieldValuesSql(session_.read(), kArticleFields, alone),
          "SELECT " + name + " AS V0 FROM LIBRES_ARTICULOS WHERE ARTICULO_ID = :ARTICULO_ID ");
      EXPECT_EQ(FreeFieldValuesSql(session_.read(), kArticleFields, second),
                "SELECT TEMPORADA AS V0, " + name +
                    " AS V1 FROM LIBRES_ARTICULOS WHERE ARTICULO_ID = :ARTICULO_ID ");
    } else {
      EXPECT_THROW(FreeFieldValuesSql(session_.read(), kArticleFields, alone), Failure);
      EXPECT_THROW(FreeFieldValuesSql(session_.read(), kArticleFields, second), Failure);
    }
  }
}

// A refused column makes BuildClientes give no text and an error with the refusal message, which
// names the values table and the raw column text. The failure restarts the read transaction
// exactly once and leaves it active for the next build.
TEST_F(BuilderFailuresTest, HostileFreeFieldColumnIsABuilderError) {
  session_.Execute(
      "INSERT INTO ATRIBUTOS (ATRIBUTO_ID, CLAVE_OBJETO, NOMBRE, NOMBRE_COLUMNA, TIPO) "
      "VALUES (9001, 'CLIENTES', 'Hostil', 'NOMBRE FROM RDB$DATABASE --', 'C')");
  for (const char* column : {"NOMBRE FROM RDB$DATABASE --", "NOEXISTE"}) {
    SCOPED_TRACE(column);
    session_.Execute(std::string("UPDATE ATRIBUTOS SET NOMBRE_COLUMNA = '") + column +
                     "' WHERE ATRIBUTO_ID = 9001");
    const int restarts = session_.restarts();
    std::string error;
    EXPECT_EQ(TextOf(session_.builders().BuildClientes(2), error), "");
    // Our own refusal, not a failure of a statement made from the text.
    EXPECT_EQ(error,
              std::string("La columna del campo libre no existe en LIBRES_CLIENTES: ") + column);
    EXPECT_EQ(session_.restarts(), restarts + 1);
    EXPECT_TRUE(session_.read().IsActive());
  }
}

// The message names the article. The status carries a PictureProblem detail holding that article's
// id, so the caller can act on the article without reading the message. One failure means one
// restart.
TEST_F(BuilderFailuresTest, PictureThatIsNotAJpegIsABuilderError) {
  const Result<std::string> built = session_.builders().BuildArticulos(5);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.status().message(), "La imagen del artículo 5 no es una imagen JPEG.");
  ASSERT_NE(built.status().detail<PictureProblem>(), nullptr);
  EXPECT_EQ(built.status().detail<PictureProblem>()->articulo_id, 5);
  EXPECT_EQ(session_.restarts(), 1);
  std::string error;
  // The next build works on the restarted read transaction.
  EXPECT_NE(TextOf(session_.builders().BuildArticulos(2), error), "");
  EXPECT_EQ(error, "");
}

// Dropping a column that the counter-sale statement reads makes the statement fail. The error
// carries the database's message, which names the column, and the read restarts once.
TEST_F(BuilderFailuresTest, DatabaseFailureIsABuilderErrorWithTheFullMessage) {
  session_.Execute("ALTER TABLE DOCTOS_PV DROP DESCRIPCION");
  std::string error;
  EXPECT_EQ(TextOf(session_.builders().BuildVentasMostrador(601), error), "");
  EXPECT_NE(error.find("DESCRIPCION"), std::string::npos) << error;
  EXPECT_EQ(session_.restarts(), 1);
}

// A component row that holds only its own id and a detail id still gives a Componente element with
// every child empty, placed last in its list, and the build does not fail.
TEST_F(BuilderFailuresTest, KitComponentWithoutItsLineGivesEmptyElements) {
  session_.Execute(
      "INSERT INTO SUB_MOVTOS_VE (SUB_MOVTO_VE_ID, DOCTO_VE_DET_ID) VALUES (9999, 5012)");
  std::string error;
  const std::string text = TextOf(session_.builders().BuildCotizaciones(501), error);
  EXPECT_EQ(error, "");
  EXPECT_NE(
      text.find(
          "<Componente><IdMicrosipArticulo></IdMicrosipArticulo><ClaveArticulo></ClaveArticulo>"
          "<NombreArticulo></NombreArticulo><Notas></Notas><UnidadMedida></UnidadMedida>"
          "<Unidades></Unidades><Precio></Precio><Descuento></Descuento><Importe></Importe>"
          "<Rol></Rol></Componente></Componentes>"),
      std::string::npos)
      << text;
}

}  // namespace
}  // namespace tarv::service::builders
