#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_

#include "platform/status/status.h"
#include "restserver/writers/customer_values.h"

namespace tarv::rest {

// The methods that check a customer's values before they write it: each runs its own selection of
// the checks, in its own order, and words some of them its own way.
enum class CustomerChecksOf {
  kCustomerMethod,  // REST_NUEVO_CLIENTE
  kOrders,          // REST_NUEVO_PEDIDO, for a customer not found by its key
  kQuotes,          // REST_NUEVO_MODIF_COTIZACION, likewise
};

// Runs the customer checks of `method` over `values` (trimmed) in that method's order: empty name,
// RFC, key (the customer method only; orders and quotes check the key themselves, with its
// look-up, before these) and status, the lengths in characters with the contacts where the method
// checks them, and the status letter. Every check runs; the last one that fails decides, with its
// message, of kind kRefused. OK when every check passes.
Status CheckCustomer(const CustomerValues& values, CustomerChecksOf method);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
