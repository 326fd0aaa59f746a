/*
 * Builds one test company per suite and seeds extra rows on top of its common data, then frees
 * both when the suite ends. SetUpTestSuite creates the company first, builds the session from it,
 * and runs each seed statement through that session in list order. TearDownTestSuite releases the
 * two in the reverse order. StoredPictureBase64 reads one stored picture through the session's
 * read side and hands its bytes back as Base64 text, so tests can compare it with what the
 * builders emit.
 */
#include "tests/service/builders/seeded_company.h"

#include "common/base64.h"
#include "platform/firebird/statement.h"

namespace tarv::service::builders {

// Static, so every test of the suite shares one company. It is null before SetUpTestSuite and
// again after TearDownTestSuite, so session() and builders() only work between the two.
std::unique_ptr<fixture::TestCompany> SeededCompanyTest::company_;
std::unique_ptr<CompanySession> SeededCompanyTest::session_;

void SeededCompanyTest::SetUpTestSuite() {
  company_ = std::make_unique<fixture::TestCompany>();
  session_ = std::make_unique<CompanySession>(*company_);
  // The statements run one by one in this order, and no transaction is opened around them here.
  // The first copies the picture of row 1 to kit 6, giving it a real stored image. The second adds
  // a short binary literal as its second picture. The purchase detail rows come after the purchase
  // header 790 that they reference.
  for (
      const char* sql : {
          "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) "
          "SELECT 9006, 6, IMAGEN FROM IMAGENES_ARTICULOS WHERE IMAGEN_ARTICULO_ID = 1",
          "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) VALUES (9007, 6, x'FFD8FFD9')",
          "INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO_ID, CLAVE_ARTICULO, ARTICULO_ID, ROL_CLAVE_ART_ID) "
          "VALUES (9006, '7501000000066', 6, 18)",
          "INSERT INTO LIBRES_ARTICULOS (ARTICULO_ID, COLOR, PESO_KG, FECHA_ALTA, ES_IMPORTADO, TEMPORADA) "
          "VALUES (6, 'Azul', 2.5, '2026-01-02 00:00:00', 'S', NULL)",
          "UPDATE ARTICULOS SET NOTAS_VENTAS = 'Martillo & desarmador <kit>' WHERE ARTICULO_ID = 6",
          "UPDATE DOCTOS_VE SET DESCRIPCION = 'Tubos <1/2\"> & codos' WHERE DOCTO_VE_ID = 502",
          "UPDATE ARTICULOS SET NOMBRE = 'Taladro & broca <3/8>' WHERE ARTICULO_ID = 8",
          "INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO, FECHA, PROVEEDOR_ID, ALMACEN_ID, ESTATUS) "
          "VALUES (790, 'C', 'CM-0790', '2026-12-05', 1, 1, 'N')",
          "INSERT INTO DOCTOS_CM_DET (DOCTO_CM_DET_ID, DOCTO_CM_ID, ARTICULO_ID, CLAVE_ARTICULO, UNIDADES, "
          "PRECIO_UNITARIO) VALUES (7901, 790, 8, 'TALADRO-08', 1, 2000)",
          "INSERT INTO DOCTOS_CM_DET (DOCTO_CM_DET_ID, DOCTO_CM_ID, ARTICULO_ID, CLAVE_ARTICULO, UNIDADES, "
          "PRECIO_UNITARIO) VALUES (7902, 790, 1, 'MART-01', 3, 98)",
      }) {
    session_->Execute(sql);
  }
}

void SeededCompanyTest::TearDownTestSuite() {
  // The session was built from the company, so it is released first, undoing construction in
  // reverse.
  session_.reset();
  company_.reset();
}

std::string SeededCompanyTest::StoredPictureBase64(int imagen_articulo_id) {
  fb::Statement picture(
      session_->read(),
      "SELECT IMAGEN FROM IMAGENES_ARTICULOS WHERE IMAGEN_ARTICULO_ID = :IMAGEN_ARTICULO_ID");
  picture.SetInt("IMAGEN_ARTICULO_ID", imagen_articulo_id);
  picture.Open();
  // When no row has that id, an empty string comes back instead of an error. An empty stored
  // picture gives the same empty text.
  return picture.Fetch() ? base64::BinToStr(picture.GetBinary("IMAGEN")) : std::string();
}

}  // namespace tarv::service::builders
