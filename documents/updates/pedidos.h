#ifndef TARV_DOCUMENTS_UPDATES_PEDIDOS_H_
#define TARV_DOCUMENTS_UPDATES_PEDIDOS_H_

#include "platform/xml/binding.h"

// The order-status document "Pedidos" posted by the order cycle.
namespace tarv::documents::updates::Pedidos {

class TXMLPedidoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLPedidoType)
  TARV_XML_TEXT(Folio)
  TARV_XML_TEXT(Estatus)
};
TARV_XML_COLLECTION(TXMLPedidosType, TXMLPedidoType, Pedido)

// Opens the root "Pedidos" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLPedidosType GetPedidos(xml::Document& doc);

}  // namespace tarv::documents::updates::Pedidos

#endif  // TARV_DOCUMENTS_UPDATES_PEDIDOS_H_
