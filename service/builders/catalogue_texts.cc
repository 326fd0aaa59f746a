/*
 * Caches catalogue texts for one send cycle. Text keys each read on the query text and the id,
 * loads it through FirstText on a miss, and Forget drops everything when a cycle begins.
 */
#include "service/builders/catalogue_texts.h"

#include "service/builders/lookup.h"

namespace tarv::service::builders {

CatalogueTexts::CatalogueTexts(fb::Transaction& read) : read_(read) {}

const std::string& CatalogueTexts::Text(std::string_view sql, std::string_view param,
                                        std::int64_t id) {
  return texts_.Get({std::string(sql), id}, [&] { return FirstText(read_, sql, param, id); });
}

std::string CatalogueTexts::TextOf(std::string_view sql, const TextRow& source,
                                   std::string_view param) {
  if (source.IsNull(param)) return {};
  return Text(sql, param, source.Int(param));
}

void CatalogueTexts::Forget() { texts_.Clear(); }

}  // namespace tarv::service::builders
