#ifndef TARV_SERVICE_BUILDERS_ELEMENT_LOOKUPS_H_
#define TARV_SERVICE_BUILDERS_ELEMENT_LOOKUPS_H_

#include <string_view>

#include "platform/firebird/transaction.h"
#include "service/builders/free_fields.h"
#include "service/builders/item_lookups.h"

namespace tarv::service::builders {

// The select lists and joins of the article's and the customer's main queries, each up to its WHERE
// line (see ItemLookups::ArticleRows and CustomerRows); a reader of a block of elements adds its
// own.
extern const std::string_view kArticleSelection;
extern const std::string_view kCustomerSelection;

// ItemLookups that ask the company database for each element as it comes, with one query per
// lookup: what the send cycles do, one changed element at a time.
class ElementLookups : public ItemLookups {
 public:
  // `read` (active whenever a member runs) and `free_fields` must outlive this object.
  ElementLookups(fb::Transaction& read, FreeFieldReader& free_fields);

  std::vector<TextRow> ArticleRows(int articulo_id) override;
  std::string ArticleKey(int articulo_id) override;
  Result<std::optional<std::string>> ArticlePicture(int articulo_id) override;
  ListPrice ArticleListPrice(int articulo_id) override;
  std::string ArticleTax(int articulo_id) override;
  std::vector<AlternateKey> ArticleAlternateKeys(int articulo_id) override;
  std::vector<Component> ArticleComponents(int articulo_id) override;
  std::vector<TextRow> CustomerRows(int cliente_id) override;
  std::string CustomerKey(int cliente_id) override;
  std::vector<AlternateKey> CustomerAlternateKeys(int cliente_id) override;
  std::vector<FreeField> FreeFields(const FreeFieldOwner& owner, int element_id) override;

 private:
  fb::Transaction& read_;
  FreeFieldReader& free_fields_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ELEMENT_LOOKUPS_H_
