#ifndef TARV_DOCUMENTS_INBOUND_PEDIDOS_XML_H_
#define TARV_DOCUMENTS_INBOUND_PEDIDOS_XML_H_

#include "platform/xml/binding.h"

// The order document "Pedidos" that the platform sends in XML_ENVIO to create
// orders and to create or update quotes. The server only reads it; the setters
// exist for tests that build documents.
namespace tarv::documents::inbound::Pedidos_XML {

// One entry of a list free field.
class TXMLValorListaType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLValorListaType)
  TARV_XML_TEXT(Atri)
};
TARV_XML_COLLECTION(TXMLValoresType, TXMLValorListaType, ValorLista)

// One free field of the customer or of the header.
class TXMLCampoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLCampoType)
  TARV_XML_TEXT(Tipo)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Valor)
  TARV_XML_ELEMENT(TXMLValoresType, Valores)
  TARV_XML_TEXT(Seleccionado)
};
TARV_XML_COLLECTION(TXMLCamposType, TXMLCampoType, Campo)

// The customer of the document; its contacts are Contacto1 and Contacto2.
class TXMLClienteType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLClienteType)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(RFC)
  TARV_XML_TEXT(Clave)
  TARV_XML_TEXT(Estatus)
  TARV_XML_TEXT(TipoCliente)
  TARV_XML_TEXT(Zona)
  TARV_XML_TEXT(Calle)
  TARV_XML_TEXT(NumInt)
  TARV_XML_TEXT(NumExt)
  TARV_XML_TEXT(Colonia)
  TARV_XML_TEXT(Poblacion)
  TARV_XML_TEXT(Referencia)
  TARV_XML_TEXT(Ciudad)
  TARV_XML_TEXT(Estado)
  TARV_XML_TEXT(Pais)
  TARV_XML_TEXT(Telefono1)
  TARV_XML_TEXT(Telefono2)
  TARV_XML_TEXT(Fax)
  TARV_XML_TEXT(Email)
  TARV_XML_TEXT(Moneda)
  TARV_XML_TEXT(CondicionPago)
  TARV_XML_TEXT(Vendedor)
  TARV_XML_TEXT(Cobrador)
  TARV_XML_TEXT(LimiteCredito)
  TARV_XML_TEXT(CodigoPostal)
  TARV_XML_TEXT(ViaEmbarque)
  TARV_XML_TEXT(Contacto1)
  TARV_XML_TEXT(Contacto2)
  TARV_XML_TEXT(Notas)
  TARV_XML_ELEMENT(TXMLCamposType, Campos)
};

// The header. SucursalID is the one integer element: Get_SucursalID() throws
// on a missing, empty or non-numeric value.
class TXMLEncabezadoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLEncabezadoType)
  TARV_XML_TEXT(NombreCuenta)
  TARV_XML_TEXT(Moneda)
  TARV_XML_TEXT(FechaEntrega)
  TARV_XML_TEXT(OrdenCompra)
  TARV_XML_TEXT(CondicionPago)
  TARV_XML_TEXT(Descripcion)
  TARV_XML_TEXT(DirEnvio)
  TARV_XML_TEXT(ViaEmbarque)
  TARV_XML_TEXT(Almacen)
  TARV_XML_TEXT(Vendedor)
  TARV_XML_TEXT(FolioTarvCotizacion)
  TARV_XML_TEXT(Folio)
  TARV_XML_TEXT(Asignacion)
  TARV_XML_INTEGER(SucursalID)
  TARV_XML_ELEMENT(TXMLCamposType, Campos)
};

// One line; quantities, prices and amounts are text.
class TXMLDetalleType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLDetalleType)
  TARV_XML_TEXT(NombreArticulo)
  TARV_XML_TEXT(Notas)
  TARV_XML_TEXT(Unidades)
  TARV_XML_TEXT(Precio)
  TARV_XML_TEXT(Descuento)
  TARV_XML_TEXT(Importe)
  TARV_XML_TEXT(DescuentoExtra)
};
TARV_XML_COLLECTION(TXMLDetallesType, TXMLDetalleType, Detalle)

// One order or quote.
class TXMLNuevoPedidoType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLNuevoPedidoType)
  TARV_XML_ELEMENT(TXMLClienteType, Cliente)
  TARV_XML_ELEMENT(TXMLEncabezadoType, Encabezado)
  TARV_XML_ELEMENT(TXMLDetallesType, Detalles)
};
TARV_XML_COLLECTION(TXMLPedidosType, TXMLNuevoPedidoType, NuevoPedido)

// Opens the root "Pedidos" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLPedidosType GetPedidos(xml::Document& doc);

}  // namespace tarv::documents::inbound::Pedidos_XML

#endif  // TARV_DOCUMENTS_INBOUND_PEDIDOS_XML_H_
