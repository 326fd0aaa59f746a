#ifndef TARV_RESTSERVER_ORDERS_SALES_CUSTOMER_CHECKS_H_
#define TARV_RESTSERVER_ORDERS_SALES_CUSTOMER_CHECKS_H_

#include "platform/status/status.h"
#include "restserver/writers/customer_values.h"

namespace tarv::rest {

// Where the contact-length checks come in the customer checks of a sales
// document: orders check them after the name's length, quotes right after
// the empty name.
enum class ContactChecks { kAfterNameLength, kAfterEmptyName };

// Runs the customer checks of an order or quote document (empty name, RFC
// and status; the length limits, counted in characters; the status letter)
// in their fixed order: the last failing one decides; OK when every check
// passes. The empty-key check and the key lookup come before these and are
// the caller's.
Status CheckSalesCustomer(const CustomerValues& values, ContactChecks contacts);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_CUSTOMER_CHECKS_H_
