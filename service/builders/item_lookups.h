#ifndef TARV_SERVICE_BUILDERS_ITEM_LOOKUPS_H_
#define TARV_SERVICE_BUILDERS_ITEM_LOOKUPS_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/status/result.h"
#include "service/builders/free_fields.h"
#include "service/builders/text_row.h"

namespace tarv::service::builders {

// The first row of an article's list-42 prices: the price and its currency's fiscal code, as
// stored.
struct ListPrice {
  std::string precio;
  std::string clave_fiscal;
};

// One alternate key: the key and the name of its role, as stored.
struct AlternateKey {
  std::string clave;
  std::string rol_clave;
};

// One component of a kit: the component's id and its units, as text.
struct Component {
  std::string componente_id;
  std::string unidades;
};

// What the article and customer items read of one element, apart from the names of related
// catalogue rows. One implementation asks the company database element by element; another reads a
// whole block of elements at once and answers from what it read. Texts are as the database gives
// them; "" for NULL or for no row. Every member throws on a database failure.
class ItemLookups {
 public:
  virtual ~ItemLookups() = default;

  // The rows of the article's main query: the article with the name of its line as LINEA (none when
  // there is no such article).
  virtual std::vector<TextRow> ArticleRows(int articulo_id) = 0;
  // The key of role 17 (the first one).
  virtual std::string ArticleKey(int articulo_id) = 0;
  // The first picture as Base64 (see PictureBase64): nullopt without a picture row, "" for an empty
  // one. Fails, with a PictureProblem, for a stored picture that is not a JPEG.
  virtual Result<std::optional<std::string>> ArticlePicture(int articulo_id) = 0;
  virtual ListPrice ArticleListPrice(int articulo_id) = 0;
  // The name of the article's first tax.
  virtual std::string ArticleTax(int articulo_id) = 0;
  // The keys of every role but 17.
  virtual std::vector<AlternateKey> ArticleAlternateKeys(int articulo_id) = 0;
  // The components the ERP's procedure LISTA_COMPONENTES lists (none for an article that is no
  // kit).
  virtual std::vector<Component> ArticleComponents(int articulo_id) = 0;

  // The rows of the customer's main query: the customer with its main address, type name (as
  // TIPO_CLIENTE) and zone name (as ZONA_CLIENTE); none without a main address or a type.
  virtual std::vector<TextRow> CustomerRows(int cliente_id) = 0;
  // The key of role 2 (the first one).
  virtual std::string CustomerKey(int cliente_id) = 0;
  // The keys of every role but 2.
  virtual std::vector<AlternateKey> CustomerAlternateKeys(int cliente_id) = 0;

  // The free fields of an article or customer.
  virtual std::vector<FreeField> FreeFields(const FreeFieldOwner& owner, int element_id) = 0;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ITEM_LOOKUPS_H_
