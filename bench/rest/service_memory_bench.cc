// The service's own memory under a long run of REST calls: APITarvQorin runs from a scratch folder
// beside a test company, 32 clients on loopback call REST_GET_CONSULTAR_VERSION (without a session
// header, as the platform does) until the count is reached, and the program's peak resident memory
// (VmHWM of /proc/<pid>/status, not this bench's) is printed after every tenth of the calls.
//
//   service_memory_bench [calls, default 1000000]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/rest/bench_support.h"
#include "bench/support/measures.h"

extern char** environ;

namespace {

constexpr int kClients = 32;

}  // namespace

int main(int argc, char** argv) {
  const long calls = argc > 1 && std::atol(argv[1]) > 0 ? std::atol(argv[1]) : 1000000;

  tarv::bench::ServiceFolder folder(TARV_PROGRAM);
  const std::string program = folder.program().string();
  char* program_argv[] = {const_cast<char*>(program.c_str()), nullptr};
  unsetenv("NOTIFY_SOCKET");
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, program_argv, environ) != 0) {
    std::fprintf(stderr, "service_memory_bench: APITarvQorin did not start\n");
    return 1;
  }
  httplib::Client probe("127.0.0.1", folder.port());
  for (int i = 0; i < 200 && !probe.Get("/"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  std::printf("APITarvQorin, REST_GET_CONSULTAR_VERSION from %d clients, %ld calls\n", kClients,
              calls);
  tarv::bench::PrintLoad("at start");
  std::printf("  after %8d calls: VmHWM %6ld kB  VmRSS %6ld kB\n", 0,
              tarv::bench::ProcessStatusKb(pid, "VmHWM"),
              tarv::bench::ProcessStatusKb(pid, "VmRSS"));
  const std::string path =
      std::string("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION/") + tarv::bench::kKey;
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(tarv::bench::PlatformClient(folder.port()));
  }
  const int per_client_per_tenth = static_cast<int>(calls / 10 / kClients);
  long made = 0;
  for (int tenth = 1; tenth <= 10; ++tenth) {
    const tarv::bench::Phase phase =
        tarv::bench::RunCount(kClients, per_client_per_tenth, [&](int client) {
          httplib::Result reply = clients[client]->Post(path, "", "text/plain");
          return reply && reply->status == 200 && reply->body.starts_with("<Version>");
        });
    made += static_cast<long>(phase.latencies_ms.size());
    std::printf(
        "  after %8ld calls: VmHWM %6ld kB  VmRSS %6ld kB  (%.0f calls per second, p99 %.2f ms, errors %ld)\n",
        made, tarv::bench::ProcessStatusKb(pid, "VmHWM"),
        tarv::bench::ProcessStatusKb(pid, "VmRSS"), phase.Rate(), phase.Percentile(0.99),
        phase.errors);
    std::fflush(stdout);
  }
  std::printf("peak resident memory of the service: %.1f MB (target under 64 MB)\n",
              tarv::bench::ProcessStatusKb(pid, "VmHWM") / 1024.0);
  tarv::bench::PrintLoad("at the end");
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return 0;
}
