// REST_GET_CONSULTAR_VERSION: the server's version.
#include <string>

#include "restserver/queries/query_methods.h"

namespace tarv::rest::queries {

std::string updateREST_GET_CONSULTAR_VERSION(QueryCall&) {
  return "<Version>\r<Numero>V2.02.10</Numero>\r</Version>\r";
}

}  // namespace tarv::rest::queries
