#include "service/send_cycles.h"

#include <memory>

#include "service/builders/builders.h"
#include "service/cycles/cycle_members.h"
#include "service/cycles/event_claims.h"
#include "service/cycles/event_cycle.h"
#include "service/cycles/purchase_cycle.h"

namespace tarv::service {
namespace {

// What the cycles of a tick share: the builders over the read transaction and the event claims.
struct CycleTools {
  explicit CycleTools(ServiceDatabase& database)
      : builders(database.trTrans(), [&database] { database.IniciarTrans(); }),
        claims(database.attachment()) {}

  builders::Builders builders;
  cycles::EventClaims claims;
};

}  // namespace

std::vector<SendCycle> SendCyclesInOrder(ServiceDatabase& database, PlatformClient& platform) {
  const auto tools = std::make_shared<CycleTools>(database);
  const auto event_cycle = [&](const cycles::CycleMember& member) -> SendCycle {
    auto cycle = std::make_shared<cycles::EventCycle>(member, database, tools->builders, tools->claims, platform);
    // The cycle holds on to the tools it was given.
    return [cycle, tools](std::stop_token stop) { cycle->Run(stop); };
  };
  const auto purchase = std::make_shared<cycles::PurchaseCycle>(database, platform);
  return {
      event_cycle(cycles::kBuscarClientes),
      event_cycle(cycles::kBuscarArticulos),
      event_cycle(cycles::kBuscarArticulosKits),
      event_cycle(cycles::kBuscarPreciosArt),
      event_cycle(cycles::kBuscarExiConArt),
      event_cycle(cycles::kBuscarPedidos),
      event_cycle(cycles::kBuscarVentasMostrador),
      [purchase](std::stop_token stop) { purchase->Run(stop); },
      event_cycle(cycles::kBuscarCotizaciones),
  };
}

}  // namespace tarv::service
