#ifndef TARV_RESTSERVER_WRITERS_NUEVO_CLIENTE_METHOD_H_
#define TARV_RESTSERVER_WRITERS_NUEVO_CLIENTE_METHOD_H_

#include <string>
#include <string_view>

#include "restserver/call/error_log.h"
#include "restserver/call/wall_clock.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// The body of the REST method REST_NUEVO_CLIENTE, run by the call frame once
// the access key has passed: creates or updates each customer of the customer
// document `xml_envio` and returns the reply text.
//
// Each customer gets a transaction of its own on `transaction` (restarted
// before it): checked, written, given its free fields, committed, and answered
// "<Clave>" key "</Clave>"; any failure inside one customer (a check, the
// write, a free field, the commit) rolls back that customer only, writes an
// error row with the reason and answers
// "<Clave>Error " reason "</Clave>"; the other customers go on. Entries end
// with CR; values in them are XML-escaped. The reply is
// "<Clientes>" CR "<Cliente>" CR entries "</Cliente>" CR "</Clientes>".
//
// An empty document answers "XML Incorrecto." (with its error row). A text
// that is not XML, or whose root is not "Clientes" (xml::XmlError "Interface
// not supported"), and a failure to write an error row, throw for the frame's
// failure path; customers committed before stay committed.
std::string updateREST_NUEVO_CLIENTE(fb::Transaction& transaction, const WallClock& clock,
                                     std::string_view xml_envio, ErrorLog& log);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_NUEVO_CLIENTE_METHOD_H_
