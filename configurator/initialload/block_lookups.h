#ifndef TARV_CONFIGURATOR_INITIALLOAD_BLOCK_LOOKUPS_H_
#define TARV_CONFIGURATOR_INITIALLOAD_BLOCK_LOOKUPS_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/transaction.h"
#include "service/builders/free_fields.h"
#include "service/builders/item_lookups.h"

namespace tarv::configurator::initialload {

// ItemLookups over a block of articles or customers read beforehand with one query per lookup for
// the range of ids the block spans, instead of one per element: a block of a hundred elements would
// otherwise cost the database well over a thousand round trips. Each lookup keeps the rows the
// element-by-element queries would give, in their order: the first key, list price, tax and picture
// of an element are the ones those queries find first.
class BlockLookups : public service::builders::ItemLookups {
 public:
  // `read` (active whenever a member runs) and `free_fields` must outlive this object.
  BlockLookups(fb::Transaction& read, service::builders::FreeFieldReader& free_fields);

  // Reads what the items of the articles, or customers, of `ids` (ascending) need, and forgets the
  // block read before. The lookups then answer for those ids. Throws on a database failure.
  void ReadArticles(const std::vector<int>& ids);
  void ReadCustomers(const std::vector<int>& ids);

  std::vector<service::builders::TextRow> ArticleRows(int articulo_id) override;
  std::string ArticleKey(int articulo_id) override;
  Result<std::optional<std::string>> ArticlePicture(int articulo_id) override;
  service::builders::ListPrice ArticleListPrice(int articulo_id) override;
  std::string ArticleTax(int articulo_id) override;
  std::vector<service::builders::AlternateKey> ArticleAlternateKeys(int articulo_id) override;
  std::vector<service::builders::Component> ArticleComponents(int articulo_id) override;
  std::vector<service::builders::TextRow> CustomerRows(int cliente_id) override;
  std::string CustomerKey(int cliente_id) override;
  std::vector<service::builders::AlternateKey> CustomerAlternateKeys(int cliente_id) override;
  std::vector<service::builders::FreeField> FreeFields(
      const service::builders::FreeFieldOwner& owner, int element_id) override;

 private:
  using RowsById = std::map<int, std::vector<service::builders::TextRow>>;

  // Forgets the block read.
  void Forget();

  // The rows of `sql` for the ids from ids.front() to ids.back(), grouped by the column
  // `id_column`, those of other ids left out.
  RowsById ReadRows(const std::string& sql, std::string_view id_column,
                    const std::vector<int>& ids);
  // The rows read for `id` by one lookup; none when it found no row.
  static const std::vector<service::builders::TextRow>& RowsOf(const RowsById& rows, int id);
  // The column `column` of the first row read for `id`; "" when there is none.
  static std::string FirstText(const RowsById& rows, int id, std::string_view column);
  // The keys read for `id`, with their key in the column `key_column`.
  static std::vector<service::builders::AlternateKey> KeysOf(const RowsById& rows, int id,
                                                             std::string_view key_column);

  fb::Transaction& read_;
  service::builders::FreeFieldReader& free_fields_;
  RowsById main_;
  RowsById keys_;
  RowsById alternate_keys_;
  RowsById prices_;
  RowsById taxes_;
  RowsById components_;
  std::map<int, std::string> pictures_;  // the stored bytes of each article's first picture
  std::map<int, std::vector<service::builders::FreeField>> free_field_values_;
};

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_BLOCK_LOOKUPS_H_
