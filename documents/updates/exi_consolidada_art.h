#ifndef TARV_DOCUMENTS_UPDATES_EXI_CONSOLIDADA_ART_H_
#define TARV_DOCUMENTS_UPDATES_EXI_CONSOLIDADA_ART_H_

#include "platform/xml/binding.h"

// The stock document "Consolidados": an article's available quantity.
namespace tarv::documents::updates::ExiConsolidadaArt {

class TXMLConsolidadoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLConsolidadoType)
  TARV_XML_INTEGER(IdMicrosip)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Cantidad)
};
TARV_XML_COLLECTION(TXMLConsolidadosType, TXMLConsolidadoType, Consolidado)

// Opens the root "Consolidados" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLConsolidadosType GetConsolidados(xml::Document& doc);

}  // namespace tarv::documents::updates::ExiConsolidadaArt

#endif  // TARV_DOCUMENTS_UPDATES_EXI_CONSOLIDADA_ART_H_
