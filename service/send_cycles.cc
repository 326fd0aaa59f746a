#include "service/send_cycles.h"

#include <memory>

#include "service/cycles/cycle_members.h"
#include "service/cycles/cycle_tools.h"
#include "service/cycles/event_cycle.h"
#include "service/cycles/purchase_cycle.h"

namespace tarv::service {
namespace {

// The connections that read the documents of a cycle beside the service's own: enough to keep the
// posts busy, few enough to weigh little on the ERP's server.
constexpr int kReadingConnections = 3;

}  // namespace

std::vector<SendCycle> SendCyclesInOrder(ServiceDatabase& database, PlatformClient& platform) {
  const auto tools = std::make_shared<cycles::CycleTools>(database, kReadingConnections);
  const auto event_cycle = [&](const cycles::CycleMember& member) -> SendCycle {
    auto cycle = std::make_shared<cycles::EventCycle>(member, database, *tools, platform);
    // The cycle holds on to the tools it was given.
    return [cycle, tools](std::stop_token stop) { cycle->Run(stop); };
  };
  const auto purchase =
      std::make_shared<cycles::PurchaseCycle>(database, platform, tools->general_failures);
  return {
      event_cycle(cycles::kBuscarClientes),
      event_cycle(cycles::kBuscarArticulos),
      event_cycle(cycles::kBuscarArticulosKits),
      event_cycle(cycles::kBuscarPreciosArt),
      event_cycle(cycles::kBuscarExiConArt),
      event_cycle(cycles::kBuscarPedidos),
      event_cycle(cycles::kBuscarVentasMostrador),
      [purchase, tools](std::stop_token stop) { purchase->Run(stop); },
      event_cycle(cycles::kBuscarCotizaciones),
  };
}

}  // namespace tarv::service
