// Lookups of ERP ids by the names and keys the platform sends, shared by the query methods.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/transaction.h"

namespace tarv::rest::queries {

// The id of the article named exactly `name` (first row), 0 when there is none. Throws fb::Error.
std::int64_t ArticleIdByName(fb::Transaction& transaction, std::string_view name);

// The id of the warehouse whose key (a CLAVES_CAT_SEC row of ALMACENES) is `key`, 0 when there is
// none. Throws fb::Error.
std::int64_t WarehouseIdByKey(fb::Transaction& transaction, std::string_view key);

// The error of an article name that no article has: "El artículo " + `name` + " identificador 0 no
// está registrado en Microsip.".
std::string UnknownArticleError(std::string_view name);

}  // namespace tarv::rest::queries
