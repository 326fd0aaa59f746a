/*
 * Provides the REST benchmarks' scaffolding: a scratch program folder tied to a test company, a
 * threaded call driver and printing of its figures. RunFor and RunCount differ only in the
 * predicate they hand to Run. Run merges and sorts every client's latencies after all threads
 * join, so Percentile can index the sorted vector directly.
 */
#include "bench/rest/bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/database_name.h"
#include "fixtures/testing/product_schema_template.h"
#include "restserver/conexion_ini.h"
#include "tests/restserver/company_conexion.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::bench {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The folder name carries the process id, so concurrent benches get separate folders.
ServiceFolder::ServiceFolder(const fs::path& program)
    : path_(fs::temp_directory_path() / ("tarv_rest_bench_" + std::to_string(getpid()))),
      port_(rest::testing::FreeLoopbackPort()) {
  fixture::InstallProductSchema(company_);
  // Stores kKey as the company's Key setting, the value the benches send.
  company_.ExecuteSql(
      std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
      kKey + "')");
  fs::create_directories(path_);
  rest::testing::WriteConexionIni(path_, company_);
  if (program.empty()) {
    std::ofstream(path_ / "APITarvQorin") << "program";
  } else {
    fs::copy_file(program, path_ / "APITarvQorin");
    fs::permissions(path_ / "APITarvQorin", fs::perms::owner_all);
  }
  std::ofstream(path_ / "puerto.txt") << port_;
}

ServiceFolder::~ServiceFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

fb::ConnectionParams ServiceFolder::CompanyParams() const {
  return connection::CompanyConnectionParams(
      rest::ReadRestConexionIni((path_ / "Conexion.ini").string()).value());
}

double Phase::Percentile(double fraction) const {
  if (latencies_ms.empty()) return 0;
  // Index is fraction times count, truncated and clamped to the last element: with 10 latencies,
  // 0.5 gives index 5 and 0.99 gives 9 (9.9 truncated).
  return latencies_ms[std::min(latencies_ms.size() - 1,
                               static_cast<size_t>(fraction * latencies_ms.size()))];
}

namespace {

// Runs `call` on `clients` threads while `more(calls made by this client)` says so.
template <typename More>
Phase Run(int clients, const Call& call, More more) {
  // Each client's vector is touched only by its own thread, so appends need no lock; errors is
  // shared across threads, hence atomic.
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<long> errors{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int client = 0; client < clients; ++client) {
    threads.emplace_back([&, client] {
      // The predicate is checked before each call, so a failed call's latency is still recorded.
      while (more(latencies[client].size())) {
        const Clock::time_point begin = Clock::now();
        if (!call(client)) ++errors;
        latencies[client].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Phase phase;
  phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& one : latencies)
    phase.latencies_ms.insert(phase.latencies_ms.end(), one.begin(), one.end());
  std::sort(phase.latencies_ms.begin(), phase.latencies_ms.end());
  phase.errors = errors;
  return phase;
}

}  // namespace

Phase RunFor(int clients, std::chrono::seconds duration, const Call& call) {
  const Clock::time_point end = Clock::now() + duration;
  // The deadline is checked only before a call, so a phase can overrun duration by up to one call
  // per client.
  return Run(clients, call, [end](size_t) { return Clock::now() < end; });
}

Phase RunCount(int clients, int calls_per_client, const Call& call) {
  return Run(clients, call, [calls_per_client](size_t made) {
    return made < static_cast<size_t>(calls_per_client);
  });
}

void PrintPhase(const std::string& name, const Phase& phase) {
  std::printf("  %-34s %7zu calls %8.1f per second  median %7.2f ms  p99 %7.2f ms  errors %ld\n",
              name.c_str(), phase.latencies_ms.size(), phase.Rate(), phase.Percentile(0.5),
              phase.Percentile(0.99), phase.errors);
}

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  // load starts at zero, so a failed getloadavg prints zeros.
  getloadavg(load, 3);
  std::printf("load average %s: %.2f %.2f %.2f (%ld cores)\n", when, load[0], load[1], load[2],
              sysconf(_SC_NPROCESSORS_ONLN));
}

std::unique_ptr<httplib::Client> PlatformClient(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  return client;
}

}  // namespace tarv::bench
