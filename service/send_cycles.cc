#include "service/send_cycles.h"

namespace tarv::service {

std::vector<SendCycle> SendCyclesInOrder(ServiceDatabase& database, PlatformClient& platform) {
  // THE SEND CYCLES GO HERE, in this order: customers, articles, the kits pass over the articles still
  // queued, prices, stock, orders, counter sales, last purchase dates, quotes. None is built yet, so a
  // tick ends after the version check.
  (void)database;
  (void)platform;
  return {};
}

}  // namespace tarv::service
