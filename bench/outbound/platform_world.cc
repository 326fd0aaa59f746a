/*
 * Starts a loopback HTTPS simulator under a test authority's certificate, points the company's
 * settings at it, and writes that authority as ca.pem so clients trust the simulator.
 */
#include "bench/outbound/platform_world.h"

#include <fstream>
#include <stdexcept>
#include <stop_token>

namespace tarv::bench {

void RunTick(service::ServiceTick& tick) {
  const Status ran = tick.Run(std::stop_source().get_token());
  if (!ran.ok()) throw std::runtime_error(ran.message());
}

PlatformWorld::PlatformWorld()
    : sim_(authority_.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames())) {
  sim_.Start();
  service_.SetPrefer("UrlWebservice", sim_.base_url());
  service_.SetPrefer("Key", "clave-del-banco-de-pruebas");
  const auto ca_file = service_.program_folder() / "ca.pem";
  std::ofstream(ca_file) << authority_.certificate_pem();
  settings_.extra_ca_file = ca_file.string();
}

}  // namespace tarv::bench
