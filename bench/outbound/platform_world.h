// What the outbound benchmarks start from: the service's company and the substitute platform it
// posts to.
#ifndef TARV_BENCH_OUTBOUND_PLATFORM_WORLD_H_
#define TARV_BENCH_OUTBOUND_PLATFORM_WORLD_H_

#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"
#include "platform/https/client_settings.h"
#include "service/service_tick.h"
#include "tests/service/support/service_company.h"

namespace tarv::bench {

// Runs one tick of `tick`; throws when its status file could not be written, which leaves no
// figure to measure.
void RunTick(service::ServiceTick& tick);

// A fresh test company ready for the service, whose UrlWebservice and Key settings point at the
// substitute platform serving HTTPS on loopback, and the client settings that trust the platform
// (its authority's certificate written as ca.pem in the program folder). Needs the local Firebird
// server and ISC_USER/ISC_PASSWORD.
class PlatformWorld {
 public:
  PlatformWorld();

  PlatformWorld(const PlatformWorld&) = delete;
  PlatformWorld& operator=(const PlatformWorld&) = delete;

  service::testing::ServiceCompany& service() { return service_; }
  sorvel::SorvelSim& sim() { return sim_; }
  const https::ClientSettings& settings() const { return settings_; }

 private:
  service::testing::ServiceCompany service_;
  sorvel::TestCertificateAuthority authority_;
  sorvel::SorvelSim sim_;
  https::ClientSettings settings_;
};

}  // namespace tarv::bench

#endif  // TARV_BENCH_OUTBOUND_PLATFORM_WORLD_H_
