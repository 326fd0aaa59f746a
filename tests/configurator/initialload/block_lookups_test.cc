// A block read at once gives the documents that reading element by element gives.
#include "configurator/initialload/block_lookups.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/base64.h"
#include "configurator/initialload/load_dialect.h"
#include "documents/catalogues/articulos.h"
#include "documents/catalogues/clientes.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/xml/document.h"
#include "service/builders/article_customer_items.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/element_lookups.h"

namespace tarv::configurator::initialload {
namespace {

namespace Articulos = documents::catalogues::Articulos;
namespace Clientes = documents::catalogues::Clientes;

using service::builders::ArticleCustomerItems;
using service::builders::CatalogueTexts;
using service::builders::ElementLookups;
using service::builders::FreeFieldReader;
using service::builders::ItemLookups;

// One TestCompany is shared by the whole suite and altered once in SetUpTestSuite. Each test gets
// its own attachment and read transaction, so the block and element-by-element lookups read the
// same data.
class BlockLookupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held through a static raw pointer, so it outlives each test and is freed only in
    // TearDownTestSuite.
    company_ = new fixture::TestCompany();
    // Besides the seed: a second, later picture for article 6 and a NULL one for article 7; article
    // 5's picture larger than a row carries and a JPEG; two list-42 prices for article 2 and two
    // taxes for article 1; a second alternate key for article 1 and a customer with two.
    company_->ExecuteSql(
        "UPDATE IMAGENES_ARTICULOS SET IMAGEN = (SELECT FIRST 1 I.IMAGEN FROM IMAGENES_ARTICULOS I "
        "WHERE I.ARTICULO_ID = 1) || LPAD('', 32500, 'x') WHERE ARTICULO_ID = 5");
    // Article 6 gets a second picture with the same large bytes as article 5.
    company_->ExecuteSql(
        "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) "
        "SELECT 9106, 6, IMAGEN FROM IMAGENES_ARTICULOS WHERE ARTICULO_ID = 5");
    // A picture row with no data, which both lookups must treat alike.
    company_->ExecuteSql(
        "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) "
        "VALUES (9007, 7, NULL)");
    company_->ExecuteSql(
        "INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, "
        "MONEDA_ID) VALUES (9002, 2, 42, 99, 2)");
    // A second tax for article 1.
    company_->ExecuteSql(
        "INSERT INTO IMPUESTOS_ARTICULOS (IMPUESTO_ART_ID, ARTICULO_ID, IMPUESTO_ID) "
        "VALUES (9001, 1, 1)");
    company_->ExecuteSql(
        "INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO_ID, CLAVE_ARTICULO, ARTICULO_ID, "
        "ROL_CLAVE_ART_ID) VALUES (9001, 'PROV-1', 1, 18)");
    // This second key of customer 2 is the one the customers test looks for.
    company_->ExecuteSql(
        "INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE_ID, CLAVE_CLIENTE, CLIENTE_ID, ROL_CLAVE_CLI_ID) "
        "VALUES (9003, 'ALT-0003', 2, 3)");
  }
  static void TearDownTestSuite() { delete company_; }

  // Initialisers run in the members' declaration order, and each lookup object takes the
  // transaction and readers declared above it, so reordering the members would hand them unbuilt
  // objects.
  BlockLookupsTest()
      : attachment_(company_->CompanyAsSysdba()),
        read_(attachment_),
        texts_(read_),
        free_fields_(read_, texts_),
        element_(read_, free_fields_),
        block_(read_, free_fields_) {
    // Started once; both documents of a test are read within this one transaction.
    read_.Start();
  }

  // The document of `ids` with the items read through `lookups`.
  template <class Root>
  std::string Document(ItemLookups& lookups, const char* empty_root, Root (*open)(xml::Document&),
                       void (ArticleCustomerItems::*add)(int, Root), const std::vector<int>& ids) {
    // Only the lookups differ between the two documents; texts and dialect are the same, so any
    // difference in output comes from how the items were found.
    ArticleCustomerItems items(lookups, texts_, kInitialLoadDialect);
    xml::Document doc;
    doc.SetText(empty_root);
    // open is called anew for each id and the item is added through the member pointer, e.g.
    // AddArticulo(id, GetArticulos(doc)).
    for (const int id : ids) (items.*add)(id, open(doc));
    return doc.Text();
  }

  static fixture::TestCompany* company_;
  fb::Attachment attachment_;
  fb::Transaction read_;
  CatalogueTexts texts_;
  FreeFieldReader free_fields_;
  ElementLookups element_;
  BlockLookups block_;
};

fixture::TestCompany* BlockLookupsTest::company_ = nullptr;

TEST_F(BlockLookupsTest, ArticlesReadAsABlockGiveTheDocumentOfArticlesReadOneByOne) {
  // The same id list feeds both documents, so the discontinued and the missing id must come out
  // alike both ways.
  const std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 8 is discontinued, 9 does not exist
  const std::string one_by_one =
      Document(element_, "<Articulos></Articulos>", &Articulos::GetArticulos,
               &ArticleCustomerItems::AddArticulo, ids);
  // Read before the document is built, since the block lookups answer only for ids read into them.
  block_.ReadArticles(ids);
  EXPECT_EQ(Document(block_, "<Articulos></Articulos>", &Articulos::GetArticulos,
                     &ArticleCustomerItems::AddArticulo, ids),
            one_by_one);
  // The large picture went out whole.
  fb::Statement stored(read_, "SELECT IMAGEN FROM IMAGENES_ARTICULOS WHERE ARTICULO_ID = 5");
  stored.Open();
  ASSERT_TRUE(stored.Fetch());
  // The stored bytes exceed 32000, so finding the whole base64 picture in the document shows
  // nothing was cut.
  const std::string bytes = stored.GetBinary("IMAGEN");
  ASSERT_GT(bytes.size(), 32000u);
  EXPECT_NE(one_by_one.find("<Imagen>" + base64::BinToStr(bytes) + "</Imagen>"), std::string::npos);
}

TEST_F(BlockLookupsTest, CustomersReadAsABlockGiveTheDocumentOfCustomersReadOneByOne) {
  std::vector<int> ids = {1, 2, 3, 4, 5, 6};
  // Twenty more ids, 101 to 120, bring the list to 26.
  for (int id = 101; id <= 120; ++id) ids.push_back(id);
  const std::string one_by_one = Document(element_, "<Clientes></Clientes>", &Clientes::GetClientes,
                                          &ArticleCustomerItems::AddCliente, ids);
  block_.ReadCustomers(ids);
  EXPECT_EQ(Document(block_, "<Clientes></Clientes>", &Clientes::GetClientes,
                     &ArticleCustomerItems::AddCliente, ids),
            one_by_one);
  // The second alternate key added in setup appears, so a customer's several keys are all read.
  EXPECT_NE(one_by_one.find("<RolClave>ALT-0003</RolClave>"), std::string::npos);
}

TEST_F(BlockLookupsTest, ABlockAnswersOnlyForItsOwnIds) {
  block_.ReadArticles({1, 3});
  EXPECT_EQ(block_.ArticleRows(1).size(), 1u);
  EXPECT_TRUE(block_.ArticleRows(2).empty());  // within the range, not in the block
  // Reading customers replaces the block, as the next check shows.
  block_.ReadCustomers({2});
  EXPECT_TRUE(block_.ArticleRows(1).empty());  // the articles' block is forgotten
  // Customer 2's key comes from the customers' block.
  EXPECT_EQ(block_.CustomerKey(2), "C-0002");
}

}  // namespace
}  // namespace tarv::configurator::initialload
