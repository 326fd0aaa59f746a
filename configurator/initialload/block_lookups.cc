/*
 * Holds, for one block of customer or article ids, every row the item builders need. These rows
 * are read once per block by range queries instead of once per id. ReadArticles or ReadCustomers
 * first calls Forget, then loads maps from id to rows over the block's range. The getters only
 * look these maps up and return empty results for an id with no rows. The ids must be ascending:
 * the range runs from the first id to the last, and binary_search drops range ids outside the
 * block. Only one kind is held at a time.
 */
#include "configurator/initialload/block_lookups.h"

#include <algorithm>

#include "platform/firebird/statement.h"
#include "service/builders/article_picture.h"
#include "service/builders/element_lookups.h"

namespace tarv::configurator::initialload {
namespace {

using service::builders::AlternateKey;
using service::builders::Component;
using service::builders::FreeField;
using service::builders::FreeFieldOwner;
using service::builders::ListPrice;
using service::builders::TextRow;

// Every statement reads the elements from :PRIMERO to :ULTIMO.
const std::string kArticlesSql = std::string(service::builders::kArticleSelection) +
                                 "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO";
// Role 17 is taken as the article's key; kArticleAlternateKeysSql takes every other role.
constexpr std::string_view kArticleKeysSql =
    "SELECT A.ARTICULO_ID, A.CLAVE_ARTICULO FROM CLAVES_ARTICULOS A \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO AND A.ROL_CLAVE_ART_ID = 17";
// The first picture of each article; one up to 32000 bytes comes within its row, a larger one as a
// BLOB.
constexpr std::string_view kPicturesSql =
    "SELECT A.ARTICULO_ID, \n"
    "CASE WHEN OCTET_LENGTH(A.IMAGEN) <= 32000 THEN CAST(A.IMAGEN AS VARCHAR(32000) CHARACTER SET OCTETS) END "
    "EN_FILA, \n"
    "CASE WHEN OCTET_LENGTH(A.IMAGEN) > 32000 THEN A.IMAGEN END GRANDE \n"
    "FROM IMAGENES_ARTICULOS A \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO \n"
    "AND A.IMAGEN_ARTICULO_ID = (SELECT MIN(B.IMAGEN_ARTICULO_ID) FROM IMAGENES_ARTICULOS B \n"
    "WHERE B.ARTICULO_ID = A.ARTICULO_ID)";
// Ordered so that an article's first row is its lowest PRECIO_ARTICULO_ID. ArticleListPrice reads
// that row only.
constexpr std::string_view kListPricesSql =
    "SELECT A.ARTICULO_ID, A.PRECIO, B.CLAVE_FISCAL \n"
    "FROM PRECIOS_ARTICULOS A \n"
    "INNER JOIN MONEDAS B ON (B.MONEDA_ID = A.MONEDA_ID) \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO \n"
    "AND A.PRECIO_EMPRESA_ID = 42 \n"
    "ORDER BY A.ARTICULO_ID, A.PRECIO_ARTICULO_ID";
constexpr std::string_view kTaxesSql =
    "SELECT A.ARTICULO_ID, B.NOMBRE \n"
    "FROM IMPUESTOS_ARTICULOS A \n"
    "INNER JOIN IMPUESTOS B ON (B.IMPUESTO_ID = A.IMPUESTO_ID) \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO";
// Each alternate key comes with its role's name as ROL_CLAVE, which KeysOf pairs with the key.
constexpr std::string_view kArticleAlternateKeysSql =
    "SELECT A.ARTICULO_ID, A.CLAVE_ARTICULO, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_ARTICULOS A \n"
    "INNER JOIN ROLES_CLAVES_ARTICULOS B ON (A.ROL_CLAVE_ART_ID = B.ROL_CLAVE_ART_ID) \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO \n"
    "AND A.ROL_CLAVE_ART_ID <> 17";
// The ERP's component procedure, called for each article of the range.
constexpr std::string_view kComponentsSql =
    "SELECT A.ARTICULO_ID, C.COMPONENTE_ID, C.UNIDADES \n"
    "FROM ARTICULOS A \n"
    "CROSS JOIN LISTA_COMPONENTES(A.ARTICULO_ID, 'N') C \n"
    "WHERE A.ARTICULO_ID BETWEEN :PRIMERO AND :ULTIMO";

const std::string kCustomersSql = std::string(service::builders::kCustomerSelection) +
                                  "WHERE A.CLIENTE_ID BETWEEN :PRIMERO AND :ULTIMO";
// Role 2 is the customer's key, and the alternate-key query excludes it.
constexpr std::string_view kCustomerKeysSql =
    "SELECT A.CLIENTE_ID, A.CLAVE_CLIENTE FROM CLAVES_CLIENTES A \n"
    "WHERE A.CLIENTE_ID BETWEEN :PRIMERO AND :ULTIMO AND A.ROL_CLAVE_CLI_ID = 2";
constexpr std::string_view kCustomerAlternateKeysSql =
    "SELECT A.CLIENTE_ID, A.CLAVE_CLIENTE, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_CLIENTES A \n"
    "INNER JOIN ROLES_CLAVES_CLIENTES B ON (A.ROL_CLAVE_CLI_ID = B.ROL_CLAVE_CLI_ID) \n"
    "WHERE A.CLIENTE_ID BETWEEN :PRIMERO AND :ULTIMO \n"
    "AND A.ROL_CLAVE_CLI_ID <> 2";

// Needs ids sorted ascending; an unsorted block would drop rows at random.
bool Contains(const std::vector<int>& ids, int id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

}  // namespace

BlockLookups::BlockLookups(fb::Transaction& read, service::builders::FreeFieldReader& free_fields)
    : read_(read), free_fields_(free_fields) {}

// Queries from the block's first id to its last, then keeps only rows whose id is in the block.
// Example: for ids {3, 7, 10} the range 3 to 10 is read, and rows for 4, 5, 6, 8 and 9 are
// dropped. An id may collect several rows, such as several keys or prices.
BlockLookups::RowsById BlockLookups::ReadRows(const std::string& sql, std::string_view id_column,
                                              const std::vector<int>& ids) {
  RowsById rows;
  // An empty block runs no query, since front() and back() would be undefined.
  if (ids.empty()) return rows;
  fb::Statement query(read_, sql);
  query.SetInt("PRIMERO", ids.front());
  query.SetInt("ULTIMO", ids.back());
  query.Open();
  while (query.Fetch()) {
    const int id = static_cast<int>(query.GetInt(id_column));
    if (Contains(ids, id)) rows[id].push_back(TextRow::Of(query));
  }
  return rows;
}

// Clears every map before a new block. ReadCustomers does not reassign prices, taxes, components
// or pictures, so without this an earlier article block's rows would survive into a customer
// block.
void BlockLookups::Forget() {
  for (RowsById* rows : {&main_, &keys_, &alternate_keys_, &prices_, &taxes_, &components_})
    rows->clear();
  pictures_.clear();
  free_field_values_.clear();
}

// Runs seven range queries plus the free-field read, all over the same first-to-last range.
void BlockLookups::ReadArticles(const std::vector<int>& ids) {
  Forget();
  main_ = ReadRows(kArticlesSql, "ARTICULO_ID", ids);
  keys_ = ReadRows(std::string(kArticleKeysSql), "ARTICULO_ID", ids);
  prices_ = ReadRows(std::string(kListPricesSql), "ARTICULO_ID", ids);
  taxes_ = ReadRows(std::string(kTaxesSql), "ARTICULO_ID", ids);
  alternate_keys_ = ReadRows(std::string(kArticleAlternateKeysSql), "ARTICULO_ID", ids);
  components_ = ReadRows(std::string(kComponentsSql), "ARTICULO_ID", ids);
  // Pictures need their own loop because the bytes come from one of two columns rather than as a
  // text row.
  if (!ids.empty()) {
    fb::Statement pictures(read_, kPicturesSql);
    pictures.SetInt("PRIMERO", ids.front());
    pictures.SetInt("ULTIMO", ids.back());
    pictures.Open();
    while (pictures.Fetch()) {
      const int id = static_cast<int>(pictures.GetInt("ARTICULO_ID"));
      if (!Contains(ids, id)) continue;
      // A picture without bytes reads as none in both columns.
      pictures_[id] =
          pictures.IsNull("GRANDE") ? pictures.GetBinary("EN_FILA") : pictures.GetBinary("GRANDE");
    }
  }
  // ReadBlock gets the full id list for article fields. FreeFields later ignores the owner and
  // looks up by id alone, which holds because only one kind is loaded at a time.
  free_field_values_ = free_fields_.ReadBlock(service::builders::kArticleFields, ids);
}

void BlockLookups::ReadCustomers(const std::vector<int>& ids) {
  Forget();
  main_ = ReadRows(kCustomersSql, "CLIENTE_ID", ids);
  keys_ = ReadRows(std::string(kCustomerKeysSql), "CLIENTE_ID", ids);
  alternate_keys_ = ReadRows(std::string(kCustomerAlternateKeysSql), "CLIENTE_ID", ids);
  free_field_values_ = free_fields_.ReadBlock(service::builders::kCustomerFields, ids);
}

const std::vector<TextRow>& BlockLookups::RowsOf(const RowsById& rows, int id) {
  // A static empty vector lets the reference stay valid for ids with no rows.
  static const std::vector<TextRow> kNone;
  const auto found = rows.find(id);
  return found == rows.end() ? kNone : found->second;
}

// Gives an empty string when the id has no rows, so a missing key or tax reads as blank text
// rather than as a failure.
std::string BlockLookups::FirstText(const RowsById& rows, int id, std::string_view column) {
  const std::vector<TextRow>& found = RowsOf(rows, id);
  return found.empty() ? std::string() : found.front().Text(column);
}

std::vector<AlternateKey> BlockLookups::KeysOf(const RowsById& rows, int id,
                                               std::string_view key_column) {
  std::vector<AlternateKey> keys;
  for (const TextRow& row : RowsOf(rows, id))
    keys.push_back({row.Text(key_column), row.Text("ROL_CLAVE")});
  return keys;
}

std::vector<TextRow> BlockLookups::ArticleRows(int articulo_id) {
  return RowsOf(main_, articulo_id);
}

std::string BlockLookups::ArticleKey(int articulo_id) {
  return FirstText(keys_, articulo_id, "CLAVE_ARTICULO");
}

Result<std::optional<std::string>> BlockLookups::ArticlePicture(int articulo_id) {
  const auto found = pictures_.find(articulo_id);
  // An article with no picture row passes nullopt; PictureBase64 gets the id along with the bytes.
  return service::builders::PictureBase64(
      articulo_id,
      found == pictures_.end() ? std::nullopt : std::optional<std::string>(found->second));
}

// Price and currency key come from the same first row, so they always belong together; both are
// blank when there is no row.
ListPrice BlockLookups::ArticleListPrice(int articulo_id) {
  return {FirstText(prices_, articulo_id, "PRECIO"),
          FirstText(prices_, articulo_id, "CLAVE_FISCAL")};
}

std::string BlockLookups::ArticleTax(int articulo_id) {
  return FirstText(taxes_, articulo_id, "NOMBRE");
}

std::vector<AlternateKey> BlockLookups::ArticleAlternateKeys(int articulo_id) {
  return KeysOf(alternate_keys_, articulo_id, "CLAVE_ARTICULO");
}

// UNIDADES is passed on as the row's text, without the two-decimal formatting ArticuloKit applies.
std::vector<Component> BlockLookups::ArticleComponents(int articulo_id) {
  std::vector<Component> components;
  for (const TextRow& row : RowsOf(components_, articulo_id)) {
    components.push_back({row.Text("COMPONENTE_ID"), row.Text("UNIDADES")});
  }
  return components;
}

std::vector<TextRow> BlockLookups::CustomerRows(int cliente_id) {
  return RowsOf(main_, cliente_id);
}

std::string BlockLookups::CustomerKey(int cliente_id) {
  return FirstText(keys_, cliente_id, "CLAVE_CLIENTE");
}

std::vector<AlternateKey> BlockLookups::CustomerAlternateKeys(int cliente_id) {
  return KeysOf(alternate_keys_, cliente_id, "CLAVE_CLIENTE");
}

// Looks up the current block's values by id alone. An id with no values gets an empty vector, a
// copy of the stored one.
std::vector<FreeField> BlockLookups::FreeFields(const FreeFieldOwner&, int element_id) {
  const auto found = free_field_values_.find(element_id);
  return found == free_field_values_.end() ? std::vector<FreeField>() : found->second;
}

}  // namespace tarv::configurator::initialload
