// The stock detail of an article per warehouse, as the two detail stock methods write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::rest::queries {

// The stock block written when an article has none to show.
inline constexpr char kEmptyStockBlock[] =
    "<Existencia><ClaveAlmacen></ClaveAlmacen><NombreArticulo></NombreArticulo><Localizacion>"
    "</Localizacion><Maximo></Maximo><Minimo></Minimo><Reorder></Reorder><Existencia></Existencia>"
    "<Comprometida></Comprometida><Disponible></Disponible><UltimoCosto></UltimoCosto></Existencia>"
    "\r";

// Writes stock blocks of articles in one transaction. Its statements are prepared once and reused
// for every article and warehouse; the object must be destroyed before its transaction ends for
// good. Every member throws fb::Error on a database failure.
class StockBlocks {
 public:
  explicit StockBlocks(fb::Transaction& transaction);

  // The last purchase cost of the article: the cost from the supplier of its purchase price with
  // the highest PRECIO_COMPRA_ID, as text; empty when it has none.
  std::string LastCost(std::int64_t article_id);

  // One stock block: "<Existencia>" CR, the warehouse key, the article name, its levels in the
  // warehouse (empty without a levels row), its current, committed and available stock there, the
  // last cost, "</Existencia>" CR; every value escaped.
  std::string Block(std::string_view warehouse_key, std::string_view article_name,
                    std::int64_t article_id, std::int64_t warehouse_id, std::string_view last_cost);

  // One block per keyed warehouse, in the order the database returns them, each with that row's
  // key; empty when no warehouse has a key.
  std::string AllWarehouses(std::string_view article_name, std::int64_t article_id,
                            std::string_view last_cost);

 private:
  fb::Statement last_cost_;
  fb::Statement levels_;
  fb::Statement sp_existencia_;
  fb::Statement ds_almacenes_;
};

}  // namespace tarv::rest::queries
