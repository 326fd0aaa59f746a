#include "restserver/writers/customer_values.h"

#include "restserver/writers/text_rules.h"

namespace tarv::rest {

namespace {

// Both documents name 26 of the elements alike; only the contacts differ.
template <class Cliente>
CustomerValues ReadCommon(const Cliente& c) {
  CustomerValues v;
  v.nombre = TrimControls(c.Get_Nombre());
  v.rfc = TrimControls(c.Get_RFC());
  v.clave = TrimControls(c.Get_Clave());
  v.estatus = TrimControls(c.Get_Estatus());
  v.tipo_cliente = TrimControls(c.Get_TipoCliente());
  v.zona = TrimControls(c.Get_Zona());
  v.calle = TrimControls(c.Get_Calle());
  v.num_int = TrimControls(c.Get_NumInt());
  v.num_ext = TrimControls(c.Get_NumExt());
  v.colonia = TrimControls(c.Get_Colonia());
  v.poblacion = TrimControls(c.Get_Poblacion());
  v.referencia = TrimControls(c.Get_Referencia());
  v.ciudad = TrimControls(c.Get_Ciudad());
  v.estado = TrimControls(c.Get_Estado());
  v.pais = TrimControls(c.Get_Pais());
  v.telefono1 = TrimControls(c.Get_Telefono1());
  v.telefono2 = TrimControls(c.Get_Telefono2());
  v.fax = TrimControls(c.Get_Fax());
  v.email = TrimControls(c.Get_Email());
  v.moneda = TrimControls(c.Get_Moneda());
  v.condicion_pago = TrimControls(c.Get_CondicionPago());
  v.vendedor = TrimControls(c.Get_Vendedor());
  v.cobrador = TrimControls(c.Get_Cobrador());
  v.limite_credito = TrimControls(c.Get_LimiteCredito());
  v.codigo_postal = TrimControls(c.Get_CodigoPostal());
  v.via_embarque = TrimControls(c.Get_ViaEmbarque());
  return v;
}

}  // namespace

CustomerValues ReadCustomerValues(const Cliente_XML::TXMLClienteType& cliente) {
  CustomerValues values = ReadCommon(cliente);
  values.contacto1 = TrimControls(cliente.Get_Contacto_uno());
  values.contacto2 = TrimControls(cliente.Get_Contacto_dos());
  return values;
}

CustomerValues ReadCustomerValues(const Pedidos_XML::TXMLClienteType& cliente) {
  CustomerValues values = ReadCommon(cliente);
  values.contacto1 = TrimControls(cliente.Get_Contacto1());
  values.contacto2 = TrimControls(cliente.Get_Contacto2());
  return values;
}

}  // namespace tarv::rest
