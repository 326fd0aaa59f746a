#ifndef TARV_DOCUMENTS_INBOUND_CLIENTE_XML_H_
#define TARV_DOCUMENTS_INBOUND_CLIENTE_XML_H_

#include "platform/xml/binding.h"

// The customer list "Clientes" that the platform sends in XML_ENVIO to create
// or update customers. Unlike the customer of the order document, its contacts
// are Contacto_uno and Contacto_dos, right after Nombre.
namespace tarv::documents::inbound::Cliente_XML {

class TXMLValorListaType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLValorListaType)
  TARV_XML_TEXT(Atri)
};
TARV_XML_COLLECTION(TXMLValoresType, TXMLValorListaType, ValorLista)

// One free field of the customer.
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

class TXMLClienteType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLClienteType)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Contacto_uno)
  TARV_XML_TEXT(Contacto_dos)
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
  TARV_XML_TEXT(Notas)
  TARV_XML_ELEMENT(TXMLCamposType, Campos)
};
TARV_XML_COLLECTION(TXMLClientesType, TXMLClienteType, Cliente)

// Opens the root "Clientes" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLClientesType GetClientes(xml::Document& doc);

}  // namespace tarv::documents::inbound::Cliente_XML

#endif  // TARV_DOCUMENTS_INBOUND_CLIENTE_XML_H_
