/*
 * Answers the item builders' lookups one element at a time, with a query of its own for each: main
 * rows, keys, picture, list price, tax, components and free fields. Rows copies out every fetched
 * row as a TextRow, and Keys pairs a key column with its role name. Free fields go through the
 * shared FreeFieldReader, whose definitions last for the send cycle.
 */
#include "service/builders/element_lookups.h"

#include <string>
#include <string_view>

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/article_picture.h"
#include "service/builders/lookup.h"

namespace tarv::service::builders {

// Ends before WHERE so that a block reader can add its own condition; kArticleSql below adds the
// one-article condition.
const std::string_view kArticleSelection =
    "SELECT A.ES_JUEGO, A.ARTICULO_ID, A.NOMBRE, A.UNIDAD_VENTA, A.CONTENIDO_UNIDAD_COMPRA, \n"
    "A.ES_ALMACENABLE, A.NOTAS_VENTAS, L.NOMBRE LINEA, A.ESTATUS \n"
    "FROM ARTICULOS A  \n"
    "LEFT JOIN LINEAS_ARTICULOS L ON (A.LINEA_ARTICULO_ID = L.LINEA_ARTICULO_ID) \n";

// The joins to DIRS_CLIENTES (main address 'S') and TIPOS_CLIENTES are inner, so a customer
// without a main address or without a type gives no row at all.
const std::string_view kCustomerSelection =
    "SELECT A.CLIENTE_ID, A.NOMBRE, A.NOTAS, A.CONTACTO1, A.CONTACTO2, B.RFC_CURP, C.NOMBRE TIPO_CLIENTE, "
    "A.ESTATUS, C.NOMBRE TIPO_CLIENTE, \n"
    "D.NOMBRE ZONA_CLIENTE, B.CALLE, B.COLONIA, B.TELEFONO1, B.TELEFONO2, B.FAX, B.EMAIL, \n"
    "B.CIUDAD_ID, B.ESTADO_ID, B.PAIS_ID, A.LIMITE_CREDITO, A.MONEDA_ID,  A.COND_PAGO_ID, A.COBRADOR_ID, "
    "A.VENDEDOR_ID, \n"
    "B.CODIGO_POSTAL, B.VIA_EMBARQUE_ID, B.NOMBRE_CALLE, B.NUM_EXTERIOR, B.NUM_INTERIOR, B.POBLACION, "
    "B.REFERENCIA \n"
    "FROM CLIENTES A \n"
    "INNER JOIN DIRS_CLIENTES B ON (B.CLIENTE_ID = A.CLIENTE_ID AND B.ES_DIR_PPAL = 'S') \n"
    "INNER JOIN TIPOS_CLIENTES C ON (C.TIPO_CLIENTE_ID = A.TIPO_CLIENTE_ID) \n"
    "LEFT JOIN ZONAS_CLIENTES D ON (D.ZONA_CLIENTE_ID = A.ZONA_CLIENTE_ID) \n";

namespace {

const std::string kArticleSql =
    std::string(kArticleSelection) + "WHERE (A.ARTICULO_ID = :ARTICULO_ID) ";
// The main key is the one with role 17, and kArticleAlternateKeysSql takes the roles other than
// 17, so the two queries never return the same key row.
constexpr std::string_view kArticleKeySql =
    "SELECT A.CLAVE_ARTICULO FROM CLAVES_ARTICULOS A WHERE A.ARTICULO_ID = :ARTICULO_ID AND A.ROL_CLAVE_ART_ID = 17";
// The rows are ordered by PRECIO_ARTICULO_ID, so the row ArticleListPrice keeps is the lowest
// price id with PRECIO_EMPRESA_ID 42.
constexpr std::string_view kListPriceSql =
    "SELECT A.PRECIO, B.CLAVE_FISCAL \n"
    "FROM PRECIOS_ARTICULOS A \n"
    "INNER JOIN MONEDAS B ON (B.MONEDA_ID = A.MONEDA_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "AND A.PRECIO_EMPRESA_ID = 42 \n"
    "ORDER BY A.PRECIO_ARTICULO_ID ";
constexpr std::string_view kTaxSql =
    "SELECT FIRST 1 B.NOMBRE \n"
    "FROM IMPUESTOS_ARTICULOS A \n"
    "INNER JOIN IMPUESTOS B ON (B.IMPUESTO_ID = A.IMPUESTO_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID ";
constexpr std::string_view kArticleAlternateKeysSql =
    "SELECT A.CLAVE_ARTICULO, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_ARTICULOS A \n"
    "INNER JOIN ROLES_CLAVES_ARTICULOS B ON (A.ROL_CLAVE_ART_ID = B.ROL_CLAVE_ART_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "AND A.ROL_CLAVE_ART_ID <> 17  ";
constexpr std::string_view kComponentsSql =
    "SELECT COMPONENTE_ID, UNIDADES \n"
    "FROM LISTA_COMPONENTES(:ARTICULO_ID, 'N') ";

const std::string kCustomerSql =
    std::string(kCustomerSelection) + "WHERE A.CLIENTE_ID = :CLIENTE_ID ";
// As with the article key, role 2 here is the main key and kCustomerAlternateKeysSql takes every
// other role.
constexpr std::string_view kCustomerKeySql =
    "SELECT A.CLAVE_CLIENTE FROM CLAVES_CLIENTES A WHERE A.CLIENTE_ID = :CLIENTE_ID AND A.ROL_CLAVE_CLI_ID = 2";
constexpr std::string_view kCustomerAlternateKeysSql =
    "SELECT A.CLAVE_CLIENTE, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_CLIENTES A \n"
    "INNER JOIN ROLES_CLAVES_CLIENTES B ON (A.ROL_CLAVE_CLI_ID = B.ROL_CLAVE_CLI_ID) \n"
    "WHERE A.CLIENTE_ID = :CLIENTE_ID \n"
    "AND A.ROL_CLAVE_CLI_ID <> 2  ";

// Every row of `sql` run with `param` = `id`.
std::vector<TextRow> Rows(fb::Transaction& read, std::string_view sql, std::string_view param,
                          int id) {
  // The parameter is bound before Open, and each row is copied out while fetching, so the result
  // outlives the statement.
  fb::Statement query(read, sql);
  query.SetInt(param, id);
  query.Open();
  std::vector<TextRow> rows;
  while (query.Fetch()) rows.push_back(TextRow::Of(query));
  return rows;
}

// Every row of `sql` run with `param` = `id` as a key and the name of its role.
std::vector<AlternateKey> Keys(fb::Transaction& read, std::string_view sql, std::string_view param,
                               int id, std::string_view key_column) {
  std::vector<AlternateKey> keys;
  // ROL_CLAVE is the alias that both alternate-key queries give to the role name.
  for (const TextRow& row : Rows(read, sql, param, id))
    keys.push_back({row.Text(key_column), row.Text("ROL_CLAVE")});
  return keys;
}

}  // namespace

ElementLookups::ElementLookups(fb::Transaction& read, FreeFieldReader& free_fields)
    : read_(read), free_fields_(free_fields) {}

std::vector<TextRow> ElementLookups::ArticleRows(int articulo_id) {
  return Rows(read_, kArticleSql, "ARTICULO_ID", articulo_id);
}

std::string ElementLookups::ArticleKey(int articulo_id) {
  return FirstText(read_, kArticleKeySql, "ARTICULO_ID", articulo_id);
}

Result<std::optional<std::string>> ElementLookups::ArticlePicture(int articulo_id) {
  // A refused picture comes back as a Result rather than an exception, and the item builder
  // decides what to do with it.
  return GuardarImagen(read_, articulo_id);
}

ListPrice ElementLookups::ArticleListPrice(int articulo_id) {
  fb::Statement price(read_, kListPriceSql);
  price.SetInt("ARTICULO_ID", articulo_id);
  ListPrice list_price;
  // When there is no price row, the callback does not run and list_price keeps the value a
  // default-constructed ListPrice holds.
  fb::ReadFirstRow(price, [&](const fb::Statement& row) {
    list_price = {row.GetText("PRECIO"), row.GetText("CLAVE_FISCAL")};
  });
  return list_price;
}

std::string ElementLookups::ArticleTax(int articulo_id) {
  return FirstText(read_, kTaxSql, "ARTICULO_ID", articulo_id);
}

std::vector<AlternateKey> ElementLookups::ArticleAlternateKeys(int articulo_id) {
  return Keys(read_, kArticleAlternateKeysSql, "ARTICULO_ID", articulo_id, "CLAVE_ARTICULO");
}

std::vector<Component> ElementLookups::ArticleComponents(int articulo_id) {
  std::vector<Component> components;
  for (const TextRow& row : Rows(read_, kComponentsSql, "ARTICULO_ID", articulo_id)) {
    // Both values are kept as text, exactly as the statement gives them.
    components.push_back({row.Text("COMPONENTE_ID"), row.Text("UNIDADES")});
  }
  return components;
}

std::vector<TextRow> ElementLookups::CustomerRows(int cliente_id) {
  return Rows(read_, kCustomerSql, "CLIENTE_ID", cliente_id);
}

std::string ElementLookups::CustomerKey(int cliente_id) {
  return FirstText(read_, kCustomerKeySql, "CLIENTE_ID", cliente_id);
}

std::vector<AlternateKey> ElementLookups::CustomerAlternateKeys(int cliente_id) {
  return Keys(read_, kCustomerAlternateKeysSql, "CLIENTE_ID", cliente_id, "CLAVE_CLIENTE");
}

std::vector<FreeField> ElementLookups::FreeFields(const FreeFieldOwner& owner, int element_id) {
  // The reader is shared with the builders, so each kind's definitions are read once per cycle
  // however many elements ask.
  return free_fields_.Read(owner, element_id);
}

}  // namespace tarv::service::builders
