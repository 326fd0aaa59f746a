#ifndef TARV_DOCUMENTS_UPDATES_LPRECIOS_H_
#define TARV_DOCUMENTS_UPDATES_LPRECIOS_H_

#include "platform/xml/binding.h"

// The price document "Precios": an article's price in one price list. The
// element Cantidad carries the price.
namespace tarv::documents::updates::LPrecios {

class TXMLPrecioType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLPrecioType)
  TARV_XML_INTEGER(IdMicrosip)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(ListaPrecio)
  TARV_XML_TEXT(Cantidad)
};
TARV_XML_COLLECTION(TXMLPreciosType, TXMLPrecioType, Precio)

// Opens the root "Precios" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLPreciosType GetPrecios(xml::Document& doc);

}  // namespace tarv::documents::updates::LPrecios

#endif  // TARV_DOCUMENTS_UPDATES_LPRECIOS_H_
