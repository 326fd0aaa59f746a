#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_

#include <cstddef>
#include <span>
#include <string>

#include "platform/status/status.h"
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

// Runs `checks` in order over `values`: the last failing check decides, with its message. OK when
// every check passes.
Status RunCustomerChecks(std::span<const CustomerCheck> checks, const CustomerValues& values);

// Runs the customer checks of the REST customer method in their fixed order
// (empty name, RFC, key, status; then the length limits, counted in
// characters, and the status letter). The last failing check decides; OK
// when every check passes.
Status CheckCustomer(const CustomerValues& values);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_CHECKS_H_
