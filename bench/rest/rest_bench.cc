// REST server throughput at 32 clients on loopback, beside floors of the same database work
// without HTTP, measured in the same round:
//   - connect per call: 32 threads each connecting, reading the key and disconnecting, as every
//     call did while calls opened their own connections;
//   - held open: 32 attachments opened beforehand, each thread reading the key in a read-only,
//     read-committed transaction of its own per call (start, query, commit): the statement run the
//     fastest correct way without keeping anything between calls. Beside it, for reference, the
//     same with a read-write transaction per call, which makes the server write the database
//     header at every start.
// Then REST_GET_CONSULTAR_VERSION (connection, key check, reply), REST_GET_EXISTENCIAS (the stock
// of the hammer in every keyed warehouse) and REST_GET_DESCUENTOS (a customer with discount
// policies), each set against the read-only held-open floor of its round. The machine may be
// shared, so each round measures its floor and the server back to back, the rounds repeat, and the
// medians of the ratios are printed at the end. Last, the server is left idle (its attachments
// close after 30 s), then 32 clients call the version method for 5 s at once: the first calls after
// an idle spell.
//
//   rest_bench [seconds per phase, default 5] [rounds, default 3] [idle seconds, default 60; 0:
//   none]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD.
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/rest/bench_support.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/rest_server.h"

namespace {

using tarv::bench::kKey;
using tarv::bench::Phase;

constexpr int kClients = 32;

constexpr tarv::fb::TransactionOptions kReadOnly{.read_only = true};
constexpr tarv::fb::TransactionOptions kReadWrite{};

// The floor's work: the stored key, read in a transaction of its own with `options`.
bool ReadKey(tarv::fb::Attachment& database, const tarv::fb::TransactionOptions& options) {
  tarv::fb::Transaction transaction(database, options);
  transaction.Start();
  bool found = false;
  {
    tarv::fb::Statement key(transaction, "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = 'Key' ");
    key.Open();
    found = key.Fetch() && key.GetText("VALOR") == kKey;
    while (key.Fetch()) continue;
  }
  transaction.Commit();
  return found;
}

struct Target {
  const char* method;
  std::string parameters;  // after KEY, as JSON array members
  const char* reply_start;
  double least_share;      // of the held-open floor's calls per second
  double p99_ms;           // 0: none of its own
  double p99_floor_times;  // 0: none; else at most this many times the floor's p99
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 5);
  if (duration.count() <= 0) duration = std::chrono::seconds(5);
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (rounds <= 0) rounds = 3;
  const std::chrono::seconds idle(argc > 3 ? std::max(0, std::atoi(argv[3])) : 60);

  tarv::bench::ServiceFolder folder;
  tarv::rest::RestServer server({folder.path(), folder.program(), "127.0.0.1"});
  if (server.Start() != tarv::rest::RestHost::StartResult::kListening) {
    std::fprintf(stderr, "rest_bench: the REST server did not start\n");
    return 1;
  }
  std::printf("%d clients, %lld s per phase, %d rounds\n", kClients,
              static_cast<long long>(duration.count()), rounds);
  tarv::bench::PrintLoad("at start");

  const tarv::fb::ConnectionParams params = folder.CompanyParams();
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(tarv::bench::PlatformClient(folder.port()));
  const Target targets[] = {
      {"REST_GET_CONSULTAR_VERSION", "", "<Version>", 0.8, 0, 2},
      {"REST_GET_EXISTENCIAS", ",\"\",\"\",0,1", "<Existencias>", 0.5, 50, 0},
      {"REST_GET_DESCUENTOS", ",\"\",\"\",2,3,2", "<Descuentos>", 0.5, 50, 0},
  };
  const auto call_of = [&](const Target& target) {
    const std::string path = std::string("/qorin/tarv/Metodo/") + target.method;
    const std::string body =
        std::string("{\"_parameters\":[\"") + kKey + "\"" + target.parameters + "]}";
    return [&clients, &target, path, body](int client) {
      httplib::Result reply = clients[client]->Post(path, body, "application/json");
      return reply && reply->status == 200 && reply->body.starts_with(target.reply_start);
    };
  };

  std::vector<std::vector<double>> shares(std::size(targets)), p99_times(std::size(targets));
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n  floors (the key query without HTTP):\n", round);
    const Phase connect_floor = tarv::bench::RunFor(kClients, duration, [&](int) {
      try {
        tarv::fb::Attachment database(params);
        return ReadKey(database, kReadOnly);
      } catch (const std::exception&) {
        return false;
      }
    });
    tarv::bench::PrintPhase("connect per call", connect_floor);
    std::vector<std::unique_ptr<tarv::fb::Attachment>> held;
    for (int i = 0; i < kClients; ++i)
      held.push_back(std::make_unique<tarv::fb::Attachment>(params));
    const auto held_floor_with = [&](const tarv::fb::TransactionOptions& options) {
      return tarv::bench::RunFor(kClients, duration, [&](int client) {
        try {
          return ReadKey(*held[client], options);
        } catch (const std::exception&) {
          return false;
        }
      });
    };
    const Phase read_write_floor = held_floor_with(kReadWrite);
    tarv::bench::PrintPhase("held open, read-write (reference)", read_write_floor);
    const Phase floor = held_floor_with(kReadOnly);
    tarv::bench::PrintPhase("held open, read-only (the floor)", floor);
    held.clear();

    std::printf("  the server:\n");
    for (std::size_t t = 0; t < std::size(targets); ++t) {
      const Target& target = targets[t];
      const Phase phase = tarv::bench::RunFor(kClients, duration, call_of(target));
      tarv::bench::PrintPhase(target.method, phase);
      const double share = floor.Rate() > 0 ? phase.Rate() / floor.Rate() : 0;
      const double p99_times_floor =
          floor.Percentile(0.99) > 0 ? phase.Percentile(0.99) / floor.Percentile(0.99) : 0;
      shares[t].push_back(share);
      p99_times[t].push_back(p99_times_floor);
      std::printf("    %.2f of the floor (target at least %.1f), p99 %.2f times the floor's", share,
                  target.least_share, p99_times_floor);
      if (target.p99_floor_times > 0) std::printf(" (target at most %.0f)", target.p99_floor_times);
      if (target.p99_ms > 0) std::printf("; p99 target under %.0f ms", target.p99_ms);
      std::printf("; %.1f times the connect-per-call floor\n",
                  connect_floor.Rate() > 0 ? phase.Rate() / connect_floor.Rate() : 0);
    }
  }
  std::printf("medians over %d rounds:\n", rounds);
  for (std::size_t t = 0; t < std::size(targets); ++t) {
    std::printf("  %-28s %.2f of the floor, p99 %.2f times the floor's\n", targets[t].method,
                Median(shares[t]), Median(p99_times[t]));
  }
  std::printf("company database attachments open at most: %zu\n",
              server.company_attachments().peak_open_count());

  if (idle.count() > 0) {
    std::printf("idle for %lld s, then 32 clients at once for 5 s:\n",
                static_cast<long long>(idle.count()));
    std::this_thread::sleep_for(idle);
    std::printf("  company database attachments open after the idle spell: %zu\n",
                server.company_attachments().open_count());
    const Phase after_idle =
        tarv::bench::RunFor(kClients, std::chrono::seconds(5), call_of(targets[0]));
    tarv::bench::PrintPhase("REST_GET_CONSULTAR_VERSION", after_idle);
    std::printf("    p99 target under 300 ms\n");
  }
  tarv::bench::PrintLoad("at the end");
  server.Stop();
  return 0;
}
