#ifndef TARV_DOCUMENTS_UPDATES_VENTAS_MOSTRADOR_H_
#define TARV_DOCUMENTS_UPDATES_VENTAS_MOSTRADOR_H_

#include "platform/xml/binding.h"

// The counter-sale document "VentasMostrador": a header and the sale's lines.
namespace tarv::documents::updates::Ventas_Mostrador {

class TXMLEncabezadoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLEncabezadoType)
  TARV_XML_TEXT(ClaveCliente)
  TARV_XML_TEXT(NombreCliente)
  TARV_XML_TEXT(Almacen)
  TARV_XML_TEXT(Moneda)
  TARV_XML_TEXT(FechaEntrega)
  TARV_XML_TEXT(OrdenCompra)
  TARV_XML_TEXT(CondicionPago)
  TARV_XML_TEXT(Descripcion)
  TARV_XML_TEXT(DirEnvio)
  TARV_XML_TEXT(ViaEmbarque)
};

class TXMLDetalleType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLDetalleType)
  TARV_XML_TEXT(ClaveArticulo)
  TARV_XML_TEXT(NombreArticulo)
  TARV_XML_TEXT(Unidades)
  TARV_XML_TEXT(Precio)
  TARV_XML_TEXT(Descuento)
  TARV_XML_TEXT(Importe)
  TARV_XML_TEXT(Rol)
};
TARV_XML_COLLECTION(TXMLDetallesType, TXMLDetalleType, Detalle)

class TXMLVentaMostradorType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLVentaMostradorType)
  TARV_XML_ELEMENT(TXMLEncabezadoType, Encabezado)
  TARV_XML_ELEMENT(TXMLDetallesType, Detalles)
};
TARV_XML_COLLECTION(TXMLVentasMostradorType, TXMLVentaMostradorType, VentaMostrador)

// Opens the root "VentasMostrador" of `doc`, appending it to an empty
// document. Throws xml::XmlError "Interface not supported" for a root of
// another name.
TXMLVentasMostradorType GetVentasMostrador(xml::Document& doc);

}  // namespace tarv::documents::updates::Ventas_Mostrador

#endif  // TARV_DOCUMENTS_UPDATES_VENTAS_MOSTRADOR_H_
