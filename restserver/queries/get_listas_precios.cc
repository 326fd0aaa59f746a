// REST_GET_LISTAS_PRECIOS: the price-list prices of one article.
#include <string>

#include "platform/firebird/statement.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {

std::string updateREST_GET_LISTAS_PRECIOS(QueryCall& call) {
  const std::int32_t article_id = call.args().Integer("ArticuloId");
  std::string sql =
      "SELECT B.NOMBRE ARTICULO, C.NOMBRE PRECIO_EMPRESA, A.PRECIO \n"
      "FROM PRECIOS_ARTICULOS A \n"
      "INNER JOIN ARTICULOS B ON (B.ARTICULO_ID = A.ARTICULO_ID) \n"
      "INNER JOIN PRECIOS_EMPRESA C ON (C.PRECIO_EMPRESA_ID = A.PRECIO_EMPRESA_ID) \n";
  // The WHERE clause is one of two fixed texts and the value is always bound as a parameter, never
  // pasted into the SQL; a 0 ArticuloId selects by the exact trimmed name.
  sql += article_id != 0 ? "WHERE A.ARTICULO_ID = :ARTICULO_ID " : "WHERE B.NOMBRE = :NOMBRE ";
  fb::Statement ib_query(call.transaction(), sql);
  if (article_id != 0) {
    ib_query.SetInt("ARTICULO_ID", article_id);
  } else {
    ib_query.SetText("NOMBRE", TrimValue(call.args().Text("NombreArticulo")));
  }

  std::string precios;
  ib_query.Open();
  // There is one ListaPrecio per price list holding a price for the article; the inner joins drop
  // prices whose article or price-list row is missing.
  while (ib_query.Fetch()) {
    precios += std::string("<ListaPrecio>") + kCr +
               Element("Producto", ib_query.GetText("ARTICULO")) +
               Element("TituloLista", ib_query.GetText("PRECIO_EMPRESA")) +
               Element("PrecioLista", ib_query.GetText("PRECIO")) + "</ListaPrecio>" + kCr;
  }
  // With no price at all the reply still holds one ListaPrecio with empty elements.
  if (precios.empty()) {
    precios =
        "<ListaPrecio><Producto></Producto><TituloLista></TituloLista><PrecioLista></PrecioLista>"
        "</ListaPrecio>\r";
  }
  // The closing tag has no trailing line end.
  return std::string("<ListaPrecios>") + kCr + precios + "</ListaPrecios>";
}

}  // namespace tarv::rest::queries
