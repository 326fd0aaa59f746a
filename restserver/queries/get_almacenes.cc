// REST_GET_ALMACENES: the warehouses with their keys and addresses.
#include <string>

#include "platform/firebird/statement.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {

std::string updateREST_GET_ALMACENES(QueryCall& call) {
  // Only warehouse keys join: CLAVES_CAT_SEC holds the keys of every catalogue, and a key of
  // another catalogue whose ELEM_ID matches a warehouse id must not list that warehouse again.
  fb::Statement ib_query(call.transaction(),
                         "SELECT A.ALMACEN_ID, A.NOMBRE, B.CLAVE, A.CALLE, A.COLONIA, C.NOMBRE "
                         "CIUDAD, D.NOMBRE ESTADO, \n"
                         "E.NOMBRE PAIS, A.CODIGO_POSTAL \n"
                         "FROM ALMACENES A  \n"
                         "LEFT JOIN CLAVES_CAT_SEC B ON (B.ELEM_ID = A.ALMACEN_ID AND "
                         "B.NOMBRE_TABLA = 'ALMACENES') \n"
                         "LEFT JOIN CIUDADES C ON (C.CIUDAD_ID = A.CIUDAD_ID) \n"
                         "LEFT JOIN ESTADOS D ON (D.ESTADO_ID = C.ESTADO_ID) \n"
                         "LEFT JOIN PAISES E ON (E.PAIS_ID = D.PAIS_ID) ");
  // Each fetched row becomes one Almacen element; a warehouse with several warehouse keys yields
  // one row per key, and one with no key yields a row with an empty Clave through the left join.
  std::string almacenes;
  ib_query.Open();
  while (ib_query.Fetch()) {
    // Municipio, Estado and Pais come from the aliased CIUDAD, ESTADO and PAIS columns, chained
    // from city to state to country.
    almacenes += std::string("<Almacen>") + kCr + Element("Nombre", ib_query.GetText("NOMBRE")) +
                 Element("Clave", ib_query.GetText("CLAVE")) +
                 Element("Direccion", ib_query.GetText("CALLE")) +
                 Element("Colonia", ib_query.GetText("COLONIA")) +
                 Element("Municipio", ib_query.GetText("CIUDAD")) +
                 Element("Estado", ib_query.GetText("ESTADO")) +
                 Element("Pais", ib_query.GetText("PAIS")) +
                 Element("CodigoPostal", ib_query.GetText("CODIGO_POSTAL")) + "</Almacen>" + kCr;
  }
  // With no warehouse at all the reply still holds one complete Almacen element with every value
  // empty.
  if (almacenes.empty()) {
    almacenes =
        "<Almacen><Nombre></Nombre><Clave></Clave><Direccion></Direccion><Colonia></Colonia>"
        "<Municipio></Municipio><Estado></Estado><Pais></Pais><CodigoPostal></CodigoPostal>"
        "</Almacen>\r";
  }
  // Unlike each item, the closing Almacenes tag has no line end after it.
  return std::string("<Almacenes>") + kCr + almacenes + "</Almacenes>";
}

}  // namespace tarv::rest::queries
