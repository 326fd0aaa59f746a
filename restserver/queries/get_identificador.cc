// REST_GET_IDENTIFICADOR: the ERP id of a warehouse, article or customer given its name.
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {
namespace {

struct Catalogue {
  std::string_view name;  // Catalogo as the platform sends it, letter case included
  const char* sql;
};

// The only catalogues that may be asked: Catalogo chooses a statement, it never becomes SQL.
constexpr Catalogue kCatalogues[] = {
    {"ALMACENES", "SELECT A.ALMACEN_ID AS ID FROM ALMACENES A WHERE A.NOMBRE = :NOMBRE "},
    {"ARTICULOS", "SELECT A.ARTICULO_ID AS ID FROM ARTICULOS A WHERE A.NOMBRE = :NOMBRE "},
    {"CLIENTES", "SELECT A.CLIENTE_ID AS ID FROM CLIENTES A WHERE A.NOMBRE = :NOMBRE "},
};

const char* CatalogueQuery(std::string_view catalogo) {
  for (const Catalogue& catalogue : kCatalogues) {
    if (catalogue.name == catalogo) return catalogue.sql;
  }
  throw Failure(Status::Refused(
      "El catálogo solicitado no existe. Valores permitidos: ALMACENES, ARTICULOS, CLIENTES."));
}

}  // namespace

std::string updateREST_GET_IDENTIFICADOR(QueryCall& call) {
  fb::Statement ib_query(call.transaction(), CatalogueQuery(call.args().Text("Catalogo")));
  ib_query.SetText("NOMBRE", call.args().Text("Nombre"));  // as sent: blanks count
  ib_query.Open();
  const std::string id = ib_query.Fetch() ? ib_query.GetText("ID") : std::string();
  return Wrapped("Identificador", id);
}

}  // namespace tarv::rest::queries
