// The send cycles that a tick runs once the platform's version has been checked.
#ifndef TARV_SERVICE_SEND_CYCLES_H_
#define TARV_SERVICE_SEND_CYCLES_H_

#include <functional>
#include <stop_token>
#include <vector>

#include "service/database/service_database.h"
#include "service/platform/platform_client.h"

namespace tarv::service {

// One send cycle: drains one kind of queued change to the platform and catches its own errors. When
// `stop` is requested it ends after the post in progress.
using SendCycle = std::function<void(std::stop_token stop)>;

// The cycles of a tick, in the order they run: customers, articles, the kits pass over the articles
// still queued, prices, stock, orders, counter sales, last purchase dates, quotes. Over the tick's
// database and platform client, which must outlive the cycles.
std::vector<SendCycle> SendCyclesInOrder(ServiceDatabase& database, PlatformClient& platform);

}  // namespace tarv::service

#endif  // TARV_SERVICE_SEND_CYCLES_H_
