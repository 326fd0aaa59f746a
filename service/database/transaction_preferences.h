// Reading the product's settings rows in a transaction of the company database.
#ifndef TARV_SERVICE_DATABASE_TRANSACTION_PREFERENCES_H_
#define TARV_SERVICE_DATABASE_TRANSACTION_PREFERENCES_H_

#include <string>
#include <string_view>

#include "platform/firebird/transaction.h"
#include "service/platform/preferences.h"

namespace tarv::service {

// The VALOR of the settings row `nombre` read in `read`, which must be active; empty when missing.
// Throws fb::Error.
std::string ReadPrefer(fb::Transaction& read, std::string_view nombre);

// The settings rows read in one transaction: in it while it is active, else in a short read of that
// transaction of its own, so that no read is left open. Used by one thread at a time.
class TransactionPreferences : public Preferences {
 public:
  // `read` must outlive this object.
  explicit TransactionPreferences(fb::Transaction& read) : read_(read) {}

  // Throws fb::Error.
  std::string GetPrefer(std::string_view nombre) override;

 private:
  fb::Transaction& read_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_TRANSACTION_PREFERENCES_H_
