#ifndef TARV_DOCUMENTS_CATALOGUES_ARTICULOS_H_
#define TARV_DOCUMENTS_CATALOGUES_ARTICULOS_H_

#include "platform/xml/binding.h"

// The article document "Articulos" (metodo "Productos"), filled by the initial
// load and by the service's article builder.
namespace tarv::documents::catalogues::Articulos {

// One entry of a list free field.
class TXMLValorListaType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLValorListaType)
  TARV_XML_TEXT(Atri)
};
TARV_XML_COLLECTION(TXMLValoresType, TXMLValorListaType, ValorLista)

// One free field: its type word, name, value, and for a list its entries and
// the chosen one.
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

// One alternate key.
class TXMLClaveType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLClaveType)
  TARV_XML_TEXT(RolClave)
  TARV_XML_TEXT(ClaveAlterna)
};
TARV_XML_COLLECTION(TXMLClavesType, TXMLClaveType, Clave)

// One component of a kit; the article id is text in this document.
class TXMLComponenteType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLComponenteType)
  TARV_XML_TEXT(ArticuloID)
  TARV_XML_TEXT(Unidades)
};
TARV_XML_COLLECTION(TXMLComponentesType, TXMLComponenteType, Componente)

class TXMLArticuloType : public xml::Node {
 public:
  TARV_XML_NODE(TXMLArticuloType)
  TARV_XML_INTEGER(IdMicrosip)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Imagen)
  TARV_XML_TEXT(Linea)
  TARV_XML_TEXT(UMed)
  TARV_XML_TEXT(Contenido)
  TARV_XML_TEXT(Clave)
  TARV_XML_TEXT(PrecioLista)
  TARV_XML_TEXT(Moneda)
  TARV_XML_TEXT(Impuesto)
  TARV_XML_TEXT(Almacenable)
  TARV_XML_TEXT(Notas)
  TARV_XML_TEXT(Estatus)
  TARV_XML_TEXT(Rol)
  TARV_XML_ELEMENT(TXMLCamposType, Campos)
  TARV_XML_ELEMENT(TXMLClavesType, Claves)
  TARV_XML_ELEMENT(TXMLComponentesType, Componentes)
};
TARV_XML_COLLECTION(TXMLArticulosType, TXMLArticuloType, Articulo)

// Opens the root "Articulos" of `doc`, appending it to an empty document.
// Throws xml::XmlError "Interface not supported" for a root of another name.
TXMLArticulosType GetArticulos(xml::Document& doc);

}  // namespace tarv::documents::catalogues::Articulos

#endif  // TARV_DOCUMENTS_CATALOGUES_ARTICULOS_H_
