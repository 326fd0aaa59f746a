// REST_GET_INFOARTICULO: the last purchase date of an article.
#include <cstdint>
#include <string>

#include "platform/firebird/statement.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/erp_lookups.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {

std::string updateREST_GET_INFOARTICULO(QueryCall& call) {
  fb::Transaction& transaction = call.transaction();
  std::int64_t article_id = call.args().Integer("ArticuloId");
  // Only a 0 ArticuloId triggers the name lookup; a nonzero id, even one that no article has, goes
  // straight to the procedure.
  if (article_id == 0) {
    const std::string nombre_articulo = TrimValue(call.args().Text("NombreArticulo"));
    article_id = ArticleIdByName(transaction, nombre_articulo);
    if (article_id == 0) {
      const std::string error = UnknownArticleError(nombre_articulo);
      call.LogError(error);
      return error;
    }
  }

  fb::Statement ib_query(transaction,
                         "SELECT FECHA_ULTIMA_COMPRA FROM GET_ULTCOM_ART(:ARTICULO_ID) ");
  ib_query.SetInt("ARTICULO_ID", article_id);
  ib_query.Open();
  // Only the first row of GET_ULTCOM_ART is read, and no row gives an empty date.
  const std::string date =
      ib_query.Fetch() ? ib_query.GetText("FECHA_ULTIMA_COMPRA") : std::string();
  // The same date fills both the last-entry and the last-purchase elements, and the reply ends
  // with no line break after Articulo.
  return std::string("<Articulo>") + kCr + Element("Fecha_Ult_Ent", date) +
         Element("Fecha_Ult_Com", date) + "</Articulo>";
}

}  // namespace tarv::rest::queries
