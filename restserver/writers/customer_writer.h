#ifndef TARV_RESTSERVER_WRITERS_CUSTOMER_WRITER_H_
#define TARV_RESTSERVER_WRITERS_CUSTOMER_WRITER_H_

#include <string>

#include "platform/status/result.h"
#include "restserver/call/wall_clock.h"
#include "restserver/writers/customer_values.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// Writes one customer into the ERP: found by key (any role) and then by name,
// updated when found and created otherwise, with its country, state and city
// (created by name when missing), its principal address and its key of role 2.
// Everything goes into the caller's transaction, which the writer never
// starts, commits or rolls back.
class CustomerWriter {
 public:
  // `clock` stamps the creation and change times of the customer row.
  CustomerWriter(fb::Transaction& transaction, const WallClock& clock);

  // The customer's CLIENTE_ID (found or new). On any failure its status: of
  // kind kBusy with the database's message when the database was busy,
  // otherwise "Error al generar el cliente: " CR and the reason, of the
  // reason's kind: kRefused for a currency, payment terms, seller or
  // collector the ERP lacks, kAlreadyExists for a new customer's key that
  // another customer has. Never throws.
  Result<int> NuevoCliente(const CustomerValues& values) const;

 private:
  // The write itself: the customer id, or the failure of a rule; database
  // errors throw.
  Result<int> Write(const CustomerValues& values) const;

  fb::Transaction& transaction_;
  const WallClock& clock_;
};

// The joined address text of the principal address (column CALLE): street,
// interior and exterior number; neighbourhood and town; reference; each line
// ended by CR LF.
std::string JoinedAddress(const CustomerValues& values);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_CUSTOMER_WRITER_H_
