#ifndef TARV_DOCUMENTS_CATALOGUES_CLIENTES_H_
#define TARV_DOCUMENTS_CATALOGUES_CLIENTES_H_

#include "documents/catalogues/articulos.h"
#include "platform/xml/binding.h"

// The customer document "Clientes" (metodo "Clientes"), filled by the initial
// load and by the service's customer builder.
namespace tarv::documents::catalogues::Clientes {

// Keys and free fields have the same elements as in the article document.
using TXMLValorListaType = Articulos::TXMLValorListaType;
using TXMLValoresType = Articulos::TXMLValoresType;
using TXMLCampoType = Articulos::TXMLCampoType;
using TXMLCamposType = Articulos::TXMLCamposType;
using TXMLClaveType = Articulos::TXMLClaveType;
using TXMLClavesType = Articulos::TXMLClavesType;

class TXMLClienteType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLClienteType)
  TARV_XML_INTEGER(IdMicrosip)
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
  TARV_XML_ELEMENT(TXMLClavesType, Claves)
  TARV_XML_ELEMENT(TXMLCamposType, Campos)
};
TARV_XML_COLLECTION(TXMLClientesType, TXMLClienteType, Cliente)

// Opens the root "Clientes" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLClientesType GetClientes(xml::Document& doc);

}  // namespace tarv::documents::catalogues::Clientes

#endif  // TARV_DOCUMENTS_CATALOGUES_CLIENTES_H_
