#ifndef TARV_CONFIGURATOR_INITIALLOAD_BLOCK_FILLERS_H_
#define TARV_CONFIGURATOR_INITIALLOAD_BLOCK_FILLERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "configurator/initialload/block_lookups.h"
#include "platform/firebird/transaction.h"
#include "platform/status/result.h"
#include "platform/xml/document.h"
#include "service/builders/article_customer_items.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/free_fields.h"

namespace tarv::configurator::initialload {

// The fillers of the block uploads: each appends the item of one id to the
// block's document, reading in the upload's read transaction. The customers
// and articles of a block are read for the whole block first (ReadCustomers,
// ReadArticles); names of related catalogue rows and free-field definitions
// are read once per upload. Every member throws a Failure on failure; what a
// filler appended before stays.
class BlockFillers {
 public:
  // `read` must outlive this object and be active whenever a filler runs.
  explicit BlockFillers(fb::Transaction& read);

  // Reads the customers, or the articles, of a block (`ids` ascending) before
  // their fillers run.
  void ReadCustomers(const std::vector<int>& ids);
  void ReadArticles(const std::vector<int>& ids);

  // EnviarCliente: the customer's "Cliente" (none without a main address or a
  // customer type) into a "Clientes" document.
  void Cliente(int cliente_id, xml::Document& doc);
  // EnviarArticulo: the article's "Articulo" into an "Articulos" document.
  void Articulo(int articulo_id, xml::Document& doc);
  // EnviarArticuloKit: the kit's "Articulo_kit" (none when the article is not
  // a kit) into an "Articulos_kit" document, with its components' units
  // written with two decimals.
  void ArticuloKit(int articulo_id, xml::Document& doc);

 private:
  fb::Transaction& read_;
  service::builders::CatalogueTexts texts_;
  service::builders::FreeFieldReader free_fields_;
  BlockLookups lookups_;
  service::builders::ArticleCustomerItems items_;
};

// A decimal number as text ("2", "-1.005", "0.33333") written with exactly
// two decimals, rounded half away from zero ("2.00", "-1.01", "0.33"). Any
// other text is refused (kRefused), saying it is no number.
Result<std::string> TwoDecimals(std::string_view decimal);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_BLOCK_FILLERS_H_
