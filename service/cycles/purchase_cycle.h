// The last-purchase-date cycle: drains the purchase queue QXTARV_DOCTOS_CM.
#ifndef TARV_SERVICE_CYCLES_PURCHASE_CYCLE_H_
#define TARV_SERVICE_CYCLES_PURCHASE_CYCLE_H_

#include <stop_token>

#include "platform/status/status.h"
#include "service/cycles/commit_pacer.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "service/platform/repeated_failures.h"

namespace tarv::service::cycles {

// ActualizarUltimaFechaCompra: for up to 100 queued purchases, posts the last purchase date of each
// of its articles (method "ActualizarUltimaFechaCompra", "&amp;%" kept). A 200 removes the purchase
// from the queue; any other status keeps it. A queued purchase never changes again, so it needs no
// claim. Log rows and removals are committed together about once a second (see CommitPacer).
class PurchaseCycle {
 public:
  // All must outlive the cycle; `general_failures` keeps the general error that repeats from every
  // tick's log.
  PurchaseCycle(ServiceDatabase& database, PlatformClient& platform,
                RepeatedFailures& general_failures);

  // Runs the cycle once. Catches its own errors: any of them, a transport failure included, logs
  // the general error (at most every few minutes while it repeats) and ends the cycle; the first
  // run that ends well after it says so. When `stop` is requested it ends after the post in
  // progress.
  void Run(std::stop_token stop);

 private:
  // Posts the queued purchases and logs each outcome: OK, or the transport failure that ended the
  // posts. Throws the database's failures.
  Status SendQueued(std::stop_token stop);
  // EliminaCM: removes one purchase from the queue in the write transaction, where it waits for the
  // commit of the cycle's log rows (no trigger queues a purchase id twice, so the held row stops
  // nobody). On failure the purchase stays queued; the status has the kind the database's error
  // tells (kFailed for any other failure) and its message. Never throws.
  Status EliminaCM(int docto_cm_id);

  ServiceDatabase& database_;
  PlatformClient& platform_;
  RepeatedFailures& general_failures_;
  CommitPacer pacer_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_PURCHASE_CYCLE_H_
