#ifndef TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_
#define TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_

#include "configurator/documents/articulos.h"
#include "configurator/documents/clientes.h"
#include "platform/firebird/transaction.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/free_fields.h"
#include "service/builders/payload_dialect.h"

namespace tarv::service::builders {

// Reads one article or customer of the company database, with everything that
// hangs on it (keys, price, tax, picture, free fields, components, names of
// related catalogue rows), and appends its item to a document, its values in
// the forms of a dialect. The service builds a document per element; the
// initial load appends many elements to one document.
class ArticleCustomerItems {
 public:
  // Everything must outlive this object. `read` must be active whenever an
  // item is added; `texts` and `free_fields` keep what they read until their
  // owner forgets it.
  ArticleCustomerItems(fb::Transaction& read, CatalogueTexts& texts, FreeFieldReader& free_fields,
                       const PayloadDialect& dialect);

  // Appends the "Articulo" of article `articulo_id` to `articulos`; nothing
  // when there is no such article. Throws on a database failure, on a stored
  // picture that is not a JPEG and on a refused free-field column; what was
  // appended before the failure stays.
  void AddArticulo(int articulo_id, configurator::Articulos::TXMLArticulosType articulos);

  // Appends the "Cliente" of customer `cliente_id` to `clientes`; nothing when
  // there is no such customer or it has no main address or no customer type.
  // Throws as AddArticulo does.
  void AddCliente(int cliente_id, configurator::Clientes::TXMLClientesType clientes);

 private:
  fb::Transaction& read_;
  CatalogueTexts& texts_;
  FreeFieldReader& free_fields_;
  const PayloadDialect& dialect_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ARTICLE_CUSTOMER_ITEMS_H_
