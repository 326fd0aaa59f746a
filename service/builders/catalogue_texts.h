#ifndef TARV_SERVICE_BUILDERS_CATALOGUE_TEXTS_H_
#define TARV_SERVICE_BUILDERS_CATALOGUE_TEXTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/firebird/transaction.h"
#include "service/builders/cycle_cache.h"
#include "service/builders/text_row.h"

namespace tarv::service::builders {

// Texts of catalogue rows read by their id (a city's name, a list entry's
// displayed value), each read once per send cycle: many elements of a cycle
// name the same few rows.
class CatalogueTexts {
 public:
  explicit CatalogueTexts(fb::Transaction& read);

  // The text of the first column in the first row of `sql`, a query by
  // primary key run with the parameter `param` = `id`; "" when there is no
  // row or the value is NULL. Read once per (`sql`, `id`) until Forget().
  const std::string& Text(std::string_view sql, std::string_view param, std::int64_t id);

  // The same with the id taken from the column `param` of `source`. A NULL id
  // names no row: "", and nothing is read.
  std::string TextOf(std::string_view sql, const TextRow& source, std::string_view param);

  // Forgets every text read.
  void Forget();

 private:
  fb::Transaction& read_;
  CycleCache<std::pair<std::string, std::int64_t>, std::string> texts_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_CATALOGUE_TEXTS_H_
