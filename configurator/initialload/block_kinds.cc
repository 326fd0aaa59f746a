/*
 * Describes the three catalogue uploads, customers, articles and kits, as BlockKind constants.
 * Each holds the SQL for its resume point, highest id, next block of ids and remaining count, plus
 * the document root, the service method, the fillers and the message texts. The SQL builders read
 * LoadSettings: num_reg sets each block's size through SELECT FIRST, and opc_cli "O" lifts the
 * customer-type filter. Kits differ from articles by ES_JUEGO = 'S' and by having no block read
 * step; the two share their messages.
 */
#include "configurator/initialload/block_kinds.h"

#include <string>

namespace tarv::configurator::initialload {
namespace {

// Starts with AND and ends with a space, so it can be dropped in after the ESTATUS condition of
// any customer query.
constexpr std::string_view kListedTypes =
    "AND A.TIPO_CLIENTE_ID IN (SELECT X.TIPO_CLIENTE_ID FROM QXTARV_TIPOS_CLIENTES X) ";

// Any opc_cli other than exactly "O" keeps the filter on listed customer types.
bool AllCustomers(const LoadSettings& settings) { return settings.opc_cli == "O"; }

std::string First(const LoadSettings& settings) {
  // Example: num_reg 500 gives "SELECT FIRST 500", so each block holds at most 500 ids.
  return "SELECT FIRST " + std::to_string(settings.num_reg);
}

std::string CustomersMax(const LoadSettings& settings) {
  std::string sql =
      "SELECT MAX(A.CLIENTE_ID)CLIENTE_ID \n"
      "FROM CLIENTES A \n"
      "WHERE A.ESTATUS = 'A' ";
  // With the filter on, the highest id is taken among listed types only, matching the ids the
  // block query can return.
  if (!AllCustomers(settings)) sql += "\n" + std::string(kListedTypes);
  return sql;
}

// Both forms return ids ascending from :CLIENTE_ID inclusive, so a block starts at the id it is
// given. The filtered form also selects NOMBRE.
std::string CustomersBlock(const LoadSettings& settings) {
  if (AllCustomers(settings)) {
    return First(settings) +
           " A.CLIENTE_ID \n"
           "FROM CLIENTES A \n"
           "WHERE A.ESTATUS = 'A' \n"
           "AND A.CLIENTE_ID>=:CLIENTE_ID \n"
           "ORDER BY A.CLIENTE_ID ASC ";
  }
  return First(settings) +
         " A.CLIENTE_ID, A.NOMBRE \n"
         "FROM CLIENTES A \n"
         "WHERE A.ESTATUS = 'A' \n" +
         std::string(kListedTypes) +
         "\n"
         "AND A.CLIENTE_ID>=:CLIENTE_ID \n"
         "ORDER BY A.CLIENTE_ID ASC ";
}

// Counts what remains from :CLIENTE_ID on, under the same type filter as the block query.
// kListedTypes' trailing space keeps "AND" separate.
std::string CustomersCount(const LoadSettings& settings) {
  return "SELECT COUNT(*) FROM CLIENTES A WHERE A.ESTATUS = 'A' " +
         (AllCustomers(settings) ? std::string() : std::string(kListedTypes)) +
         "AND A.CLIENTE_ID >= :CLIENTE_ID";
}

std::string ArticlesMax(const LoadSettings&) {
  return "SELECT MAX(A.ARTICULO_ID)ARTICULO_ID \n"
         "FROM ARTICULOS A \n"
         "WHERE  A.ESTATUS = 'A' ";
}

std::string ArticlesBlock(const LoadSettings& settings) {
  return First(settings) +
         " A.ARTICULO_ID \n"
         "FROM ARTICULOS A \n"
         "WHERE A.ESTATUS = 'A' \n"
         "AND A.ARTICULO_ID>=:ARTICULO_ID \n"
         "ORDER BY A.ARTICULO_ID ASC ";
}

std::string ArticlesCount(const LoadSettings&) {
  return "SELECT COUNT(*) FROM ARTICULOS A WHERE A.ESTATUS = 'A' AND A.ARTICULO_ID >= :ARTICULO_ID";
}

std::string KitsMax(const LoadSettings& settings) {
  // Relies on ArticlesMax ending in a space so the appended condition stays a separate clause.
  return ArticlesMax(settings) + "\nAND  A.ES_JUEGO = 'S' ";
}

std::string KitsBlock(const LoadSettings& settings) {
  return First(settings) +
         " A.ARTICULO_ID \n"
         "FROM ARTICULOS A \n"
         "WHERE A.ESTATUS = 'A' \n"
         "AND A.ARTICULO_ID>=:ARTICULO_ID \n"
         "AND A.ES_JUEGO = 'S' \n"
         "ORDER BY A.ARTICULO_ID ASC ";
}

std::string KitsCount(const LoadSettings&) {
  return "SELECT COUNT(*) FROM ARTICULOS A WHERE A.ESTATUS = 'A' AND A.ES_JUEGO = 'S' "
         "AND A.ARTICULO_ID >= :ARTICULO_ID";
}

// The articles and kits share their filler and post texts.
constexpr BlockMessages kArticleMessages{
    .filler_error_logged = "Error al crear xml de articulos:",
    .filler_prefix = "XML de artículos, ",
    .filler_error_shows_id = true,
    .filler_lost = "La conexión de internet se perdió, XML de artículos.",
    .block_accepted_tail = " de envió de artículos término correctamente.",
    .rejected = "Error en envió de artículos: ",
    .rejected_shows_status = false,
    .not_delivered = "Error en conexión de artículos: ",
    .not_delivered_join = ",",
};

}  // namespace

// resume_sql reads the id stored in QXTARV_ULT_REG under this kind's table name, with PROCESO_ID
// 0. The same table name appears as catalogo.
const BlockKind kClientes{
    .upload = "Clientes",
    .catalogue = "clientes",
    .row = "cliente",
    .catalogo = "CLIENTES",
    .resume_sql =
        "SELECT A.ELEMENTO_ID FROM QXTARV_ULT_REG A  WHERE A.NOM_TABLA = 'CLIENTES' AND A.PROCESO_ID = 0",
    .max_sql = CustomersMax,
    .block_sql = CustomersBlock,
    .count_sql = CustomersCount,
    .id_param = "CLIENTE_ID",
    .empty_document = "<Clientes></Clientes>",
    .metodo = "Clientes",
    .read_block = &BlockFillers::ReadCustomers,
    .fill = &BlockFillers::Cliente,
    .messages =
        {
            .filler_error_logged = "Error al crear xml de clientes:",
            .filler_prefix = "XML clientes,",
            .filler_error_shows_id = false,
            .filler_lost = "La conexión de internet se perdió, XML clientes.",
            .block_accepted_tail = " de clientes término correctamente.",
            .rejected = "Error en envió de clientes: ",
            .rejected_shows_status = true,
            .not_delivered = "Error en conexión de clientes: ",
            .not_delivered_join = ", ",
        },
    .total = "Total de clientes enviados:",
    .general = "Error general, envió de clientes.",
    .general_lost = "La conexión de internet se perdió, envió de clientes.",
    .general_shows_body = true,
};

// general_shows_body is left at BlockKind's default here, while kClientes sets it to true.
const BlockKind kArticulos{
    .upload = "Artículos",
    .catalogue = "artículos",
    .row = "artículo",
    .catalogo = "ARTICULOS",
    .resume_sql =
        "SELECT A.ELEMENTO_ID FROM QXTARV_ULT_REG A  WHERE A.NOM_TABLA = 'ARTICULOS' AND A.PROCESO_ID = 0",
    .max_sql = ArticlesMax,
    .block_sql = ArticlesBlock,
    .count_sql = ArticlesCount,
    .id_param = "ARTICULO_ID",
    .empty_document = "<Articulos></Articulos>",
    .metodo = "Productos",
    .read_block = &BlockFillers::ReadArticles,
    .fill = &BlockFillers::Articulo,
    .messages = kArticleMessages,
    .total = "Total de artículos enviados:",
    .general = "Error general, envió de artículos.",
    .general_lost = "La conexión de internet se perdió, envió de artículos.",
};

// Sets no read_block: ArticuloKit queries the article and its components itself instead of using
// rows BlockLookups loaded.
const BlockKind kArticulosKits{
    .upload = "Artículos kits",
    .catalogue = "artículos kits",
    .row = "artículo kit",
    .catalogo = "ARTICULOS_KITS",
    .resume_sql =
        "SELECT A.ELEMENTO_ID FROM QXTARV_ULT_REG A  WHERE A.NOM_TABLA = 'ARTICULOS_KITS' AND A.PROCESO_ID = 0",
    .max_sql = KitsMax,
    .block_sql = KitsBlock,
    .count_sql = KitsCount,
    .id_param = "ARTICULO_ID",
    .empty_document = "<Articulos_kit></Articulos_kit>",
    .metodo = "Productos_kit",
    .fill = &BlockFillers::ArticuloKit,
    .messages = kArticleMessages,
    .total = "Total de artículos kits enviados:",
    .general = "Error general, envió de artículos kits.",
    .general_lost = "La conexión de internet se perdió, envió de artículos kits.",
};

}  // namespace tarv::configurator::initialload
