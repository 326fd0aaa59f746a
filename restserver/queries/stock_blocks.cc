/*
 * Builds an article's per-warehouse stock XML from four statements that are prepared once in the
 * constructor and rebound on each call, all in one transaction. LastCost gives the cost text that
 * callers pass on to Block or AllWarehouses. AllWarehouses lists the keyed warehouses and calls
 * Block for each one. Block reads the levels row and runs the availability procedure for that
 * article and warehouse.
 */
#include "restserver/queries/stock_blocks.h"

#include <utility>
#include <vector>

#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {

// The last-cost query uses ARTICULO_ID twice, as the procedure argument and in the WHERE, and one
// SetInt fills both. FIRST 1 with the descending order keeps only the newest purchase price.
StockBlocks::StockBlocks(fb::Transaction& transaction)
    : last_cost_(transaction,
                 "SELECT FIRST 1 A.PRECIO_COMPRA_ID, B.PRECIO_UCOM \n"
                 "FROM PRECIOS_COMPRA A \n"
                 "LEFT JOIN GET_PRECIO_ULTCOM(:ARTICULO_ID, A.PROVEEDOR_ID) B ON (B.ARTICULO_ID "
                 "=A.ARTICULO_ID) \n"
                 "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
                 "ORDER BY PRECIO_COMPRA_ID DESC "),
      levels_(transaction,
              "SELECT A.LOCALIZACION, A.INVENTARIO_MAXIMO, A.PUNTO_REORDEN, A.INVENTARIO_MINIMO \n"
              "FROM NIVELES_ARTICULOS A \n"
              "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
              "AND A.ALMACEN_ID = :ALMACEN_ID "),
      sp_existencia_(transaction,
                     "EXECUTE PROCEDURE CALC_DISP_ARTALM(:V_ARTICULO_ID, :V_ALMACEN_ID)"),
      ds_almacenes_(transaction,
                    "SELECT A.ALMACEN_ID, B.CLAVE\n"
                    "FROM ALMACENES A\n"
                    "LEFT JOIN CLAVES_CAT_SEC B ON (B.ELEM_ID = A.ALMACEN_ID)\n"
                    "WHERE  B.NOMBRE_TABLA = 'ALMACENES'") {}

std::string StockBlocks::LastCost(std::int64_t article_id) {
  last_cost_.SetInt("ARTICULO_ID", article_id);
  last_cost_.Open();
  // With no row the cost is empty, and Block writes it as an empty UltimoCosto element.
  std::string cost = last_cost_.Fetch() ? last_cost_.GetText("PRECIO_UCOM") : std::string();
  last_cost_.Close();
  return cost;
}

std::string StockBlocks::Block(std::string_view warehouse_key, std::string_view article_name,
                               std::int64_t article_id, std::int64_t warehouse_id,
                               std::string_view last_cost) {
  std::string localizacion, maximo, minimo, reorden;
  levels_.SetInt("ARTICULO_ID", article_id);
  levels_.SetInt("ALMACEN_ID", warehouse_id);
  levels_.Open();
  // Only the first levels row is read; without one, all four level values stay empty strings.
  if (levels_.Fetch()) {
    localizacion = levels_.GetText("LOCALIZACION");
    maximo = levels_.GetText("INVENTARIO_MAXIMO");
    minimo = levels_.GetText("INVENTARIO_MINIMO");
    reorden = levels_.GetText("PUNTO_REORDEN");
  }
  levels_.Close();

  sp_existencia_.SetInt("V_ARTICULO_ID", article_id);
  sp_existencia_.SetInt("V_ALMACEN_ID", warehouse_id);
  // The procedure's outputs are read straight from the statement after Execute, with no Fetch.
  sp_existencia_.Execute();

  return std::string("<Existencia>") + kCr + Element("ClaveAlmacen", warehouse_key) +
         Element("NombreArticulo", article_name) + Element("Localizacion", localizacion) +
         Element("Maximo", maximo) + Element("Minimo", minimo) + Element("Reorder", reorden) +
         Element("Existencia", sp_existencia_.GetText("EXIS_ACTUAL")) +
         Element("Comprometida", sp_existencia_.GetText("EXIS_COMPROM")) +
         Element("Disponible", sp_existencia_.GetText("EXIS_DISP")) +
         Element("UltimoCosto", last_cost) + "</Existencia>" + kCr;
}

std::string StockBlocks::AllWarehouses(std::string_view article_name, std::int64_t article_id,
                                       std::string_view last_cost) {
  // The warehouses are read whole first: the blocks run statements of their own.
  std::vector<std::pair<std::int64_t, std::string>> warehouses;
  ds_almacenes_.Open();
  while (ds_almacenes_.Fetch()) {
    warehouses.emplace_back(ds_almacenes_.GetInt("ALMACEN_ID"), ds_almacenes_.GetText("CLAVE"));
  }
  std::string blocks;
  // Each block repeats the same article name and last cost; only the key and the warehouse id
  // change.
  for (const auto& [warehouse_id, key] : warehouses) {
    blocks += Block(key, article_name, article_id, warehouse_id, last_cost);
  }
  return blocks;
}

}  // namespace tarv::rest::queries
