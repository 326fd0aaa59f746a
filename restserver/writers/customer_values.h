#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_VALUES_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_VALUES_H_

#include <string>

#include "documents/inbound/cliente_xml.h"
#include "documents/inbound/pedidos_xml.h"

namespace tarv::rest {

// The 28 texts of one customer that the customer write takes, each trimmed of
// characters of code 32 or below.
struct CustomerValues {
  std::string nombre;
  std::string contacto1;
  std::string contacto2;
  std::string rfc;
  std::string clave;
  std::string estatus;
  std::string tipo_cliente;
  std::string zona;
  std::string calle;
  std::string num_int;
  std::string num_ext;
  std::string colonia;
  std::string poblacion;
  std::string referencia;
  std::string ciudad;
  std::string estado;
  std::string pais;
  std::string telefono1;
  std::string telefono2;
  std::string fax;
  std::string email;
  std::string moneda;
  std::string condicion_pago;
  std::string vendedor;
  std::string cobrador;
  std::string limite_credito;
  std::string codigo_postal;
  std::string via_embarque;
};

// The values of a customer document's Cliente, or of an order document's
// Cliente (whose contacts are Contacto1 and Contacto2). Throws xml::XmlError
// when an element holds elements instead of text.
CustomerValues ReadCustomerValues(const documents::inbound::Cliente_XML::TXMLClienteType& cliente);
CustomerValues ReadCustomerValues(const documents::inbound::Pedidos_XML::TXMLClienteType& cliente);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_VALUES_H_
