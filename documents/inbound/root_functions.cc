// The root functions of the inbound documents.
#include "documents/inbound/cliente_xml.h"
#include "documents/inbound/consulta_articulos_xml.h"
#include "documents/inbound/pedidos_xml.h"

namespace tarv::documents::inbound {

// "Pedidos" is also the root name used by updates::Pedidos; only the namespace called decides
// whether it reads as new orders or as statuses.
Pedidos_XML::TXMLPedidosType Pedidos_XML::GetPedidos(xml::Document& doc) {
  return TXMLPedidosType(doc.OpenRoot("Pedidos"));
}

Cliente_XML::TXMLClientesType Cliente_XML::GetClientes(xml::Document& doc) {
  return TXMLClientesType(doc.OpenRoot("Clientes"));
}

ConsultaArticulos_XML::TXMLArticulosType ConsultaArticulos_XML::GetArticulos(xml::Document& doc) {
  return TXMLArticulosType(doc.OpenRoot("Articulos"));
}

}  // namespace tarv::documents::inbound
