/*
 * Builds CustomerValues from the customer element of either the customer document or the order
 * document, trimming every text. A template reads the 26 elements whose getters share names in
 * both generated types, and each overload then adds the two contacts, whose getters differ.
 */
#include "restserver/writers/customer_values.h"

#include "restserver/call/text_rules.h"

namespace tarv::rest {

namespace {

namespace Cliente_XML = documents::inbound::Cliente_XML;
namespace Pedidos_XML = documents::inbound::Pedidos_XML;

// Both documents name 26 of the elements alike; only the contacts differ.
template <class Cliente>
CustomerValues ReadCommon(const Cliente& c) {
  // Trimming here means the checks and the write see the same values. num_int, num_ext, poblacion,
  // referencia and limite_credito are read but tested by none of the customer checks.
  CustomerValues v;
  v.nombre = TrimValue(c.Get_Nombre());
  v.rfc = TrimValue(c.Get_RFC());
  v.clave = TrimValue(c.Get_Clave());
  v.estatus = TrimValue(c.Get_Estatus());
  v.tipo_cliente = TrimValue(c.Get_TipoCliente());
  v.zona = TrimValue(c.Get_Zona());
  v.calle = TrimValue(c.Get_Calle());
  v.num_int = TrimValue(c.Get_NumInt());
  v.num_ext = TrimValue(c.Get_NumExt());
  v.colonia = TrimValue(c.Get_Colonia());
  v.poblacion = TrimValue(c.Get_Poblacion());
  v.referencia = TrimValue(c.Get_Referencia());
  v.ciudad = TrimValue(c.Get_Ciudad());
  v.estado = TrimValue(c.Get_Estado());
  v.pais = TrimValue(c.Get_Pais());
  v.telefono1 = TrimValue(c.Get_Telefono1());
  v.telefono2 = TrimValue(c.Get_Telefono2());
  v.fax = TrimValue(c.Get_Fax());
  v.email = TrimValue(c.Get_Email());
  v.moneda = TrimValue(c.Get_Moneda());
  v.condicion_pago = TrimValue(c.Get_CondicionPago());
  v.vendedor = TrimValue(c.Get_Vendedor());
  v.cobrador = TrimValue(c.Get_Cobrador());
  v.limite_credito = TrimValue(c.Get_LimiteCredito());
  v.codigo_postal = TrimValue(c.Get_CodigoPostal());
  v.via_embarque = TrimValue(c.Get_ViaEmbarque());
  return v;
}

}  // namespace

CustomerValues ReadCustomerValues(const Cliente_XML::TXMLClienteType& cliente) {
  // The contacts are filled after the common read because the two types name them differently,
  // which keeps ReadCommon free of them.
  CustomerValues values = ReadCommon(cliente);
  values.contacto1 = TrimValue(cliente.Get_Contacto_uno());
  values.contacto2 = TrimValue(cliente.Get_Contacto_dos());
  return values;
}

CustomerValues ReadCustomerValues(const Pedidos_XML::TXMLClienteType& cliente) {
  CustomerValues values = ReadCommon(cliente);
  values.contacto1 = TrimValue(cliente.Get_Contacto1());
  values.contacto2 = TrimValue(cliente.Get_Contacto2());
  return values;
}

}  // namespace tarv::rest
