// REST server throughput at 32 clients on loopback, beside two floors of the same database work
// without HTTP, measured in the same run:
//   - connect per call: 32 threads each connecting, reading the key and disconnecting, as every
//     call did while calls opened their own connections;
//   - held open: 32 attachments opened beforehand, each thread reading the key in a transaction
//     of its own per call, the most a server that keeps its connections could give.
// Then REST_GET_CONSULTAR_VERSION (connection, key check, reply), REST_GET_EXISTENCIAS (the stock
// of the hammer in every keyed warehouse) and REST_GET_DESCUENTOS (a customer with discount
// policies), each set against the held-open floor.
//
//   rest_bench [seconds per phase, default 5]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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

// The floor's work: the stored key, read in a transaction of its own.
bool ReadKey(tarv::fb::Attachment& database) {
  tarv::fb::Transaction transaction(database);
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
  double p99_ms;
};

}  // namespace

int main(int argc, char** argv) {
  std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 5);
  if (duration.count() <= 0) duration = std::chrono::seconds(5);

  tarv::bench::ServiceFolder folder;
  tarv::rest::RestServer server({folder.path(), folder.program(), "127.0.0.1"});
  if (server.Start() != tarv::rest::RestHost::StartResult::kListening) {
    std::fprintf(stderr, "rest_bench: the REST server did not start\n");
    return 1;
  }
  std::printf("%d clients, %lld s per phase\n", kClients, static_cast<long long>(duration.count()));
  tarv::bench::PrintLoad("at start");

  const tarv::fb::ConnectionParams params = folder.CompanyParams();
  std::printf("floors (the key query without HTTP):\n");
  const Phase connect_floor = tarv::bench::RunFor(kClients, duration, [&](int) {
    try {
      tarv::fb::Attachment database(params);
      return ReadKey(database);
    } catch (const std::exception&) {
      return false;
    }
  });
  tarv::bench::PrintPhase("connect per call", connect_floor);
  std::vector<std::unique_ptr<tarv::fb::Attachment>> held;
  for (int i = 0; i < kClients; ++i) held.push_back(std::make_unique<tarv::fb::Attachment>(params));
  const Phase held_floor = tarv::bench::RunFor(kClients, duration, [&](int client) {
    try {
      return ReadKey(*held[client]);
    } catch (const std::exception&) {
      return false;
    }
  });
  tarv::bench::PrintPhase("attachments held open", held_floor);
  held.clear();

  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(tarv::bench::PlatformClient(folder.port()));
  }
  const Target targets[] = {
      {"REST_GET_CONSULTAR_VERSION", "", "<Version>", 0.5, 50},
      {"REST_GET_EXISTENCIAS", ",\"\",\"\",0,1", "<Existencias>", 0.4, 100},
      {"REST_GET_DESCUENTOS", ",\"\",\"\",2,3,2", "<Descuentos>", 0.4, 100},
  };
  std::printf("the server:\n");
  for (const Target& target : targets) {
    const std::string path = std::string("/qorin/tarv/Metodo/") + target.method;
    const std::string body = std::string("{\"_parameters\":[\"") + kKey + "\"" + target.parameters + "]}";
    const Phase phase = tarv::bench::RunFor(kClients, duration, [&](int client) {
      httplib::Result reply = clients[client]->Post(path, body, "application/json");
      return reply && reply->status == 200 && reply->body.starts_with(target.reply_start);
    });
    tarv::bench::PrintPhase(target.method, phase);
    const double share = held_floor.Rate() > 0 ? phase.Rate() / held_floor.Rate() : 0;
    std::printf("    %.2f of the held-open floor (target at least %.1f), %.1f times the connect-per-call floor;"
                " p99 target under %.0f ms, no errors\n",
                share, target.least_share, connect_floor.Rate() > 0 ? phase.Rate() / connect_floor.Rate() : 0,
                target.p99_ms);
  }
  std::printf("company database attachments open at most: %zu\n", server.company_attachments().peak_open_count());
  tarv::bench::PrintLoad("at the end");
  server.Stop();
  return 0;
}
