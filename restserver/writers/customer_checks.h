#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_

#include <cstddef>
#include <span>
#include <string>

#include "restserver/writers/customer_values.h"

namespace tarv::rest {

// One customer check: a value of CustomerValues, the rule it must meet, and the message when it
// does not.
struct CustomerCheck {
  enum class Rule { kEmpty, kLongerThan, kNotAStatus };

  std::string CustomerValues::*value;
  Rule rule;
  std::size_t limit;  // for kLongerThan, in characters
  const char* message;
};

// Runs `checks` in order over `values`; each failing check replaces `error`, so the last failing
// one decides. `error` is left as it was when every check passes.
void RunCustomerChecks(std::span<const CustomerCheck> checks, const CustomerValues& values,
                       std::string& error);

// Runs the customer checks of the REST customer method in their fixed order
// (empty name, RFC, key, status; then the length limits, counted in
// characters, and the status letter). Each failing check replaces the result,
// so the last failing one decides. Empty when every check passes.
std::string CheckCustomer(const CustomerValues& values);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
