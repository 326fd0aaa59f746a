// The root functions of the service's documents.
#include "documents/updates/almacenes.h"
#include "documents/updates/exi_consolidada_art.h"
#include "documents/updates/lprecios.h"
#include "documents/updates/pedidos.h"
#include "documents/updates/ventas_mostrador.h"

namespace tarv::documents::updates {

Pedidos::TXMLPedidosType Pedidos::GetPedidos(xml::Document& doc) {
  return TXMLPedidosType(doc.OpenRoot("Pedidos"));
}

// The element name is "VentasMostrador", without the underscore that the namespace name has.
Ventas_Mostrador::TXMLVentasMostradorType Ventas_Mostrador::GetVentasMostrador(xml::Document& doc) {
  return TXMLVentasMostradorType(doc.OpenRoot("VentasMostrador"));
}

LPrecios::TXMLPreciosType LPrecios::GetPrecios(xml::Document& doc) {
  return TXMLPreciosType(doc.OpenRoot("Precios"));
}

ExiConsolidadaArt::TXMLConsolidadosType ExiConsolidadaArt::GetConsolidados(xml::Document& doc) {
  return TXMLConsolidadosType(doc.OpenRoot("Consolidados"));
}

// Same root name as catalogues::Almacenes, whose warehouses add IdMicrosip and keep CodigoPostal
// as text; here CodigoPostal is an integer element.
Almacenes::TXMLAlmacenesType Almacenes::GetAlmacenes(xml::Document& doc) {
  return TXMLAlmacenesType(doc.OpenRoot("Almacenes"));
}

}  // namespace tarv::documents::updates
