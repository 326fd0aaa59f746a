// The root functions of the article, customer and kit documents.
#include "documents/catalogues/articulos.h"
#include "documents/catalogues/articulos_kit.h"
#include "documents/catalogues/clientes.h"

namespace tarv::documents::catalogues {

// Wraps the root that OpenRoot finds or appends under "Articulos". The inbound
// ConsultaArticulos_XML unit opens the same name with a different binding.
Articulos::TXMLArticulosType Articulos::GetArticulos(xml::Document& doc) {
  return TXMLArticulosType(doc.OpenRoot("Articulos"));
}

// Same root name as Cliente_XML::GetClientes; the caller picks the binding that fits its document.
Clientes::TXMLClientesType Clientes::GetClientes(xml::Document& doc) {
  return TXMLClientesType(doc.OpenRoot("Clientes"));
}

Articulos_kit::TXMLArticulos_kitType Articulos_kit::GetArticulos_kit(xml::Document& doc) {
  return TXMLArticulos_kitType(doc.OpenRoot("Articulos_kit"));
}

}  // namespace tarv::documents::catalogues
