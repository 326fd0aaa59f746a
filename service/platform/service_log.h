// Writing the service's log rows.
#ifndef TARV_SERVICE_PLATFORM_SERVICE_LOG_H_
#define TARV_SERVICE_PLATFORM_SERVICE_LOG_H_

#include <string_view>

namespace tarv::service {

// Where the outcome of the platform requests is written: for the outbound service one row of
// QXTARV_LOGS per message, module "Windows Service" (the service database implements it); for the
// configurator's initial load one line of its page. Tests may stand in for it.
class ServiceLog {
 public:
  virtual ~ServiceLog() = default;

  // Writes one row with `log` as its text. Never throws: a row that cannot be written is dropped.
  virtual void RegistraLog(std::string_view log) = 0;

  // From now on no row written here holds `secret` (an access key the service sent), wherever it
  // comes from: it is blanked out of every row's text. Rows that never reach a place others read
  // may ignore it. Thread-safe.
  virtual void KeepOutOfRows(std::string_view /*secret*/) {}
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_SERVICE_LOG_H_
