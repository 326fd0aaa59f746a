#ifndef TARV_DOCUMENTS_CATALOGUES_CATALOGOS_H_
#define TARV_DOCUMENTS_CATALOGUES_CATALOGOS_H_

#include "platform/xml/binding.h"

// The documents in which the initial load sends the small catalogues (metodo
// "CargaInicial"). Each is a root element holding items directly under it.

// A catalogue whose items carry only a `Nombre`: the unit `Root` with the
// item class TXML<Item>Type, the root class TXML<Root>Type and its root
// function Get<Root>(), which opens the root element <Root> of a document,
// appending it to an empty one, and throws xml::XmlError "Interface not
// supported" for a root of another name.
#define TARV_NAME_CATALOGUE(Root, Item)                         \
  namespace Root {                                              \
  class TXML##Item##Type : public xml::Node {                   \
   public:                                                      \
    TARV_XML_NODE(TXML##Item##Type)                             \
    TARV_XML_TEXT(Nombre)                                       \
  };                                                            \
  TARV_XML_COLLECTION(TXML##Root##Type, TXML##Item##Type, Item) \
  TXML##Root##Type Get##Root(xml::Document& doc);               \
  }

namespace tarv::documents::catalogues {

TARV_NAME_CATALOGUE(TiposClientes, TipoCliente)
TARV_NAME_CATALOGUE(ZonasClientes, ZonaCliente)
TARV_NAME_CATALOGUE(ViasEmbarque, ViaEmbarque)
TARV_NAME_CATALOGUE(Cobradores, Cobrador)
TARV_NAME_CATALOGUE(Vendedores, Vendedor)
TARV_NAME_CATALOGUE(CondicionesPago, CondicionPago)
TARV_NAME_CATALOGUE(Monedas, Moneda)
TARV_NAME_CATALOGUE(ListasPrecio, ListaPrecio)

// The warehouses, with their id and address. Not the service's document of
// the same name (updates::Almacenes), which has no IdMicrosip and an integer
// CodigoPostal.
namespace Almacenes {

class TXMLAlmacenType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLAlmacenType)
  TARV_XML_INTEGER(IdMicrosip)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Clave)
  TARV_XML_TEXT(Direccion)
  TARV_XML_TEXT(Colonia)
  TARV_XML_TEXT(Municipio)
  TARV_XML_TEXT(Estado)
  TARV_XML_TEXT(Pais)
  TARV_XML_TEXT(CodigoPostal)
};
TARV_XML_COLLECTION(TXMLAlmacenesType, TXMLAlmacenType, Almacen)

// Opens the root "Almacenes" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLAlmacenesType GetAlmacenes(xml::Document& doc);

}  // namespace Almacenes

}  // namespace tarv::documents::catalogues

#undef TARV_NAME_CATALOGUE

#endif  // TARV_DOCUMENTS_CATALOGUES_CATALOGOS_H_
