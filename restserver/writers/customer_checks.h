#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_

#include <string>

#include "restserver/writers/customer_values.h"

namespace tarv::rest {

// Runs the customer checks of the REST customer method in their fixed order
// (empty name, RFC, key, status; then the length limits, counted in
// characters, and the status letter). Each failing check replaces the result,
// so the last failing one decides. Empty when every check passes.
std::string CheckCustomer(const CustomerValues& values);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
