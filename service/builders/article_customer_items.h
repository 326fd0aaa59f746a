#ifndef TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_
#define TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_

#include "documents/catalogues/articulos.h"
#include "documents/catalogues/clientes.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/item_lookups.h"
#include "service/builders/payload_dialect.h"

namespace tarv::service::builders {

// Appends the item of one article or customer to a document: its values as
// `lookups` reads them (with everything that hangs on the element: keys,
// price, tax, picture, free fields, components) and the names of related
// catalogue rows, in the forms of a dialect. The service builds a document per
// element; the initial load appends a block of elements to one document.
class ArticleCustomerItems {
 public:
  // Everything must outlive this object. `texts` keeps what it reads until
  // its owner forgets it.
  ArticleCustomerItems(ItemLookups& lookups, CatalogueTexts& texts, const PayloadDialect& dialect);

  // Appends the "Articulo" of article `articulo_id` to `articulos`; nothing
  // when there is no such article. Throws on a database failure, on a stored
  // picture that is not a JPEG and on a refused free-field column; what was
  // appended before the failure stays.
  void AddArticulo(int articulo_id, documents::catalogues::Articulos::TXMLArticulosType articulos);

  // Appends the "Cliente" of customer `cliente_id` to `clientes`; nothing when
  // there is no such customer or it has no main address or no customer type.
  // Throws as AddArticulo does.
  void AddCliente(int cliente_id, documents::catalogues::Clientes::TXMLClientesType clientes);

 private:
  ItemLookups& lookups_;
  CatalogueTexts& texts_;
  const PayloadDialect& dialect_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_
