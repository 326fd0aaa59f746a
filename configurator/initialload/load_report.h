#ifndef TARV_CONFIGURATOR_INITIALLOAD_LOAD_REPORT_H_
#define TARV_CONFIGURATOR_INITIALLOAD_LOAD_REPORT_H_

#include <string_view>

#include "service/platform/service_log.h"

namespace tarv::configurator::initialload {

// Where a run of the initial load tells what it does: one log line per step
// (RegistraLog, never holding the access key) and the progress of the upload
// in hand. Called from the run's thread.
class LoadReport : public service::ServiceLog {
 public:
  // The upload named `upload` has sent `sent` of its `to_send` rows.
  virtual void Progress(std::string_view upload, long sent, long to_send) = 0;
};

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_LOAD_REPORT_H_
