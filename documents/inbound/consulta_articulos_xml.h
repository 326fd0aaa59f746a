#ifndef TARV_DOCUMENTS_INBOUND_CONSULTA_ARTICULOS_XML_H_
#define TARV_DOCUMENTS_INBOUND_CONSULTA_ARTICULOS_XML_H_

#include "platform/xml/binding.h"

// The list of article keys "Articulos" whose stock the platform asks for.
namespace tarv::documents::inbound::ConsultaArticulos_XML {

class TXMLArticuloType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLArticuloType)
  TARV_XML_TEXT(Clave)
};
TARV_XML_COLLECTION(TXMLArticulosType, TXMLArticuloType, Articulo)

// Opens the root "Articulos" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLArticulosType GetArticulos(xml::Document& doc);

}  // namespace tarv::documents::inbound::ConsultaArticulos_XML

#endif  // TARV_DOCUMENTS_INBOUND_CONSULTA_ARTICULOS_XML_H_
