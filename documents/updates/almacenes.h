#ifndef TARV_DOCUMENTS_UPDATES_ALMACENES_H_
#define TARV_DOCUMENTS_UPDATES_ALMACENES_H_

#include "platform/xml/binding.h"

// The service's warehouse document "Almacenes". Unlike the initial load's
// warehouse catalogue (catalogues::Almacenes) it has no IdMicrosip, and its
// CodigoPostal is an integer.
namespace tarv::documents::updates::Almacenes {

class TXMLAlmacenType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLAlmacenType)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Clave)
  TARV_XML_TEXT(Direccion)
  TARV_XML_TEXT(Colonia)
  TARV_XML_TEXT(Municipio)
  TARV_XML_TEXT(Estado)
  TARV_XML_TEXT(Pais)
  TARV_XML_INTEGER(CodigoPostal)
};
TARV_XML_COLLECTION(TXMLAlmacenesType, TXMLAlmacenType, Almacen)

// Opens the root "Almacenes" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLAlmacenesType GetAlmacenes(xml::Document& doc);

}  // namespace tarv::documents::updates::Almacenes

#endif  // TARV_DOCUMENTS_UPDATES_ALMACENES_H_
