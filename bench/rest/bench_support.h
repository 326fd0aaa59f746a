// What the REST benchmarks share: a test company with a program folder for the REST server
// beside it, phases of calls made by many clients at once, and their figures.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/connection_params.h"

namespace tarv::bench {

// The access key stored in the company's `Key` setting.
inline constexpr const char* kKey = "Clave-De-Prueba";

// A fresh test company at the product's schema version with the access key kKey, and a scratch
// program folder that names it in Conexion.ini (mode 0600), with puerto.txt holding a free
// loopback port. Both are removed with the object. Needs the local Firebird server and
// ISC_USER/ISC_PASSWORD.
class ServiceFolder {
 public:
  // `program` is copied into the folder as "APITarvQorin"; when empty a stand-in file takes its
  // place (the REST server then runs inside the bench).
  explicit ServiceFolder(const std::filesystem::path& program = {});
  ~ServiceFolder();
  ServiceFolder(const ServiceFolder&) = delete;
  ServiceFolder& operator=(const ServiceFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path program() const { return path_ / "APITarvQorin"; }
  int port() const { return port_; }
  const fixture::TestCompany& company() const { return company_; }
  // The company database as Conexion.ini names it.
  fb::ConnectionParams CompanyParams() const;

 private:
  fixture::TestCompany company_;
  std::filesystem::path path_;
  int port_;
};

// A client of the server on loopback port `port` as the platform's own is: its connection kept
// between calls, and every write sent at once (TCP_NODELAY, as curl does), so that a request's
// header and body never wait on each other for the server's delayed acknowledgement.
std::unique_ptr<httplib::Client> PlatformClient(int port);

// The calls of one phase.
struct Phase {
  double seconds = 0;
  std::vector<double> latencies_ms;  // sorted
  long errors = 0;

  double Rate() const { return seconds > 0 ? latencies_ms.size() / seconds : 0; }
  // The latency below which `fraction` of the calls stayed (0.5 median, 0.99 the 99th percentile).
  double Percentile(double fraction) const;
};

// One call of client `client` (0 to clients - 1); false when it failed.
using Call = std::function<bool(int client)>;

// Runs `call` on `clients` threads at once, each until `duration` has passed.
Phase RunFor(int clients, std::chrono::seconds duration, const Call& call);
// Runs `call` on `clients` threads at once, `calls_per_client` times on each.
Phase RunCount(int clients, int calls_per_client, const Call& call);

// Prints "name  calls  per second  median  p99  errors" on one line.
void PrintPhase(const std::string& name, const Phase& phase);

// Prints the machine's load averages, which the figures must be read against.
void PrintLoad(const char* when);

}  // namespace tarv::bench
