// What the send cycles share for as long as the service runs.
#ifndef TARV_SERVICE_CYCLES_CYCLE_TOOLS_H_
#define TARV_SERVICE_CYCLES_CYCLE_TOOLS_H_

#include <chrono>

#include "service/cycles/document_readers.h"
#include "service/cycles/event_claims.h"
#include "service/cycles/post_settings_reader.h"
#include "service/database/service_database.h"
#include "service/platform/repeated_failures.h"

namespace tarv::service::cycles {

struct CycleTools {
  // How often the failure of a document that still cannot be built is written again.
  static constexpr std::chrono::hours kUnbuiltDocumentInterval{1};

  // Over the service's `database`, which must outlive the tools; `reading_connections` read the
  // documents.
  CycleTools(ServiceDatabase& database, int reading_connections)
      : readers(reading_connections), claims(database.attachment()) {}

  DocumentReaders readers;
  EventClaims claims;
  PostSettingsReader post_settings;
  // The documents that could not be built, per kind and element.
  RepeatedFailures unbuilt_documents{kUnbuiltDocumentInterval};
  // The general errors of each cycle.
  RepeatedFailures general_failures{RepeatedFailures::kTickFailureInterval};
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_CYCLE_TOOLS_H_
