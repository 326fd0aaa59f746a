// REST_GET_EXISTENCIAS: stock detail of one article.
#include <cstdint>
#include <string>

#include "restserver/call/text_rules.h"
#include "restserver/queries/erp_lookups.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"
#include "restserver/queries/stock_blocks.h"

namespace tarv::rest::queries {

std::string updateREST_GET_EXISTENCIAS(QueryCall& call) {
  fb::Transaction& transaction = call.transaction();
  const std::string clave_almacen = TrimValue(call.args().Text("ClaveAlmacen"));
  const std::string nombre_articulo = TrimValue(call.args().Text("NombreArticulo"));
  std::int64_t article_id = call.args().Integer("ArticuloId");
  std::int64_t warehouse_id = call.args().Integer("AlmacenId");

  std::string error;
  // ArticuloId wins over the name; the name is looked up only when the id is 0.
  if (article_id == 0) article_id = ArticleIdByName(transaction, nombre_articulo);
  if (article_id == 0) error = UnknownArticleError(nombre_articulo);
  // An AlmacenId sent directly skips the key lookup even when ClaveAlmacen is also sent; an
  // unknown key's message replaces an unknown article's.
  if (!clave_almacen.empty() && warehouse_id == 0) {
    warehouse_id = WarehouseIdByKey(transaction, clave_almacen);
    if (warehouse_id == 0) {
      error = "El almacén " + clave_almacen + " no está registrado en Microsip.";
    }
  }
  if (!error.empty()) {
    call.LogError(error);
    return error;
  }
  // A negative article id names nothing to read; the call sets no reply text.
  if (article_id < 0) {
    call.SetNoReply();
    return std::string();
  }

  StockBlocks stock(transaction);
  const std::string last_cost = stock.LastCost(article_id);
  std::string blocks;
  // With neither a key nor an id, every keyed warehouse is listed. An AlmacenId with an empty key
  // still reads that one warehouse and passes an empty key to Block. A negative AlmacenId selects
  // no block.
  if (clave_almacen.empty() && warehouse_id == 0) {
    blocks = stock.AllWarehouses(nombre_articulo, article_id, last_cost);
  } else if (warehouse_id > 0) {
    blocks = stock.Block(clave_almacen, nombre_articulo, article_id, warehouse_id, last_cost);
  }
  // When nothing is selected or found, the reply still holds the fixed empty stock block.
  if (blocks.empty()) blocks = kEmptyStockBlock;
  return std::string("<Existencias>") + kCr + blocks + "</Existencias>";
}

}  // namespace tarv::rest::queries
