#ifndef TARV_RESTSERVER_ORDERS_SALES_DOCUMENT_METHODS_H_
#define TARV_RESTSERVER_ORDERS_SALES_DOCUMENT_METHODS_H_

#include <string>
#include <string_view>

#include "restserver/call/error_log.h"
#include "restserver/call/user_directory.h"
#include "restserver/call/wall_clock.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// The bodies of the REST methods REST_NUEVO_PEDIDO and
// REST_NUEVO_MODIF_COTIZACION, run by the call frame once the access key has
// passed. Each writes the NuevoPedido items of the Pedidos document
// `xml_envio`, one transaction per item (see SalesPass), and returns the
// reply:
//
//   orders: "<Pedidos>" CR entries "</Pedidos>"
//   quotes: "<Cotizaciones>" CR entries "</Cotizaciones>"
//
// with one entry per item, in document order: "<Pedido>" (orders) or
// "<Cotizacion>" (quotes) CR "<Folio>" folio "</Folio>" CR and the closing
// tag CR for a document written; "<Pedido>" CR "<Folio></Folio>" CR
// "<Error>" reason "</Error>" CR "</Pedido>" CR for one refused, which is
// also written as an error row through `log`. A refusal by a busy database
// answers "Red saturada, por favor inténtelo más tarde.". An order whose
// purchase order an order not cancelled already carries is answered with that
// order's folio and the reason "El pedido con la orden de compra indicado ya
// se encuentra registrado en Microsip.", and writes nothing. Values in the
// entries are XML-escaped.
//
// A failing item never stops the next one. An empty document answers
// "XML Incorrecto." (with its error row). A text that is not XML or whose
// root is not "Pedidos", and an error row that cannot be written, throw for
// the frame's failure path; items committed before stay committed.
std::string updateREST_NUEVO_PEDIDO(fb::Transaction& transaction, const WallClock& clock,
                                    UserDirectory& users, std::string_view xml_envio,
                                    ErrorLog& log);
std::string updateREST_NUEVO_MODIF_COTIZACION(fb::Transaction& transaction, const WallClock& clock,
                                              UserDirectory& users, std::string_view xml_envio,
                                              ErrorLog& log);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_DOCUMENT_METHODS_H_
