#ifndef TARV_DOCUMENTS_CATALOGUES_ARTICULOS_KIT_H_
#define TARV_DOCUMENTS_CATALOGUES_ARTICULOS_KIT_H_

#include "platform/xml/binding.h"

// The kit document "Articulos_kit" (metodo "Productos_kit") of the initial load.
namespace tarv::documents::catalogues::Articulos_kit {

// One component of a kit; the article id is an integer in this document.
class TXMLComponenteType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLComponenteType)
  TARV_XML_INTEGER(ArticuloID)
  TARV_XML_TEXT(Unidades)
};
TARV_XML_COLLECTION(TXMLComponentesType, TXMLComponenteType, Componente)

class TXMLArticulo_kitType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLArticulo_kitType)
  TARV_XML_INTEGER(IdMicrosip)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Clave)
  TARV_XML_TEXT(Rol)
  TARV_XML_ELEMENT(TXMLComponentesType, Componentes)
};
TARV_XML_COLLECTION(TXMLArticulos_kitType, TXMLArticulo_kitType, Articulo_kit)

// Opens the root "Articulos_kit" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLArticulos_kitType GetArticulos_kit(xml::Document& doc);

}  // namespace tarv::documents::catalogues::Articulos_kit

#endif  // TARV_DOCUMENTS_CATALOGUES_ARTICULOS_KIT_H_
