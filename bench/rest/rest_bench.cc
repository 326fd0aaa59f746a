// REST server throughput: 32 clients on loopback calling REST_GET_CONSULTAR_VERSION (connect, key
// check, reply) for a fixed time, beside the floor of the same database work without HTTP: 32
// threads each connecting, reading the key and disconnecting. Then the query methods
// REST_GET_EXISTENCIAS and REST_GET_DESCUENTOS, each against the same floor.
//
//   rest_bench [seconds per phase, default 5]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD. Prints requests per second, median
// and 99th-percentile latency, errors and the process's peak memory.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/database_name.h"
#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/conexion_ini.h"
#include "restserver/rest_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 32;
constexpr const char* kKey = "Clave-De-Prueba";

struct PhaseResult {
  double seconds = 0;
  std::vector<double> latencies_ms;
  long errors = 0;
};

// Runs `work` on kClients threads until `duration` has passed; `work` returns false on an error.
PhaseResult RunPhase(std::chrono::seconds duration, const std::function<bool(int)>& work) {
  std::vector<std::vector<double>> latencies(kClients);
  std::atomic<long> errors{0};
  Clock::time_point start = Clock::now();
  Clock::time_point end = start + duration;
  std::vector<std::thread> threads;
  for (int client = 0; client < kClients; ++client) {
    threads.emplace_back([&, client] {
      while (Clock::now() < end) {
        Clock::time_point begin = Clock::now();
        if (!work(client)) ++errors;
        latencies[client].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  PhaseResult result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& one : latencies) {
    result.latencies_ms.insert(result.latencies_ms.end(), one.begin(), one.end());
  }
  std::sort(result.latencies_ms.begin(), result.latencies_ms.end());
  result.errors = errors;
  return result;
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(fraction * sorted.size()))];
}

double Print(const char* name, const PhaseResult& result) {
  double rate = result.latencies_ms.size() / result.seconds;
  std::printf("%-6s %8zu calls  %8.1f per second  median %6.2f ms  p99 %6.2f ms  errors %ld\n", name,
              result.latencies_ms.size(), rate, Percentile(result.latencies_ms, 0.5),
              Percentile(result.latencies_ms, 0.99), result.errors);
  return rate;
}

// A loopback port that nothing listens on at the moment of the call.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

int main(int argc, char** argv) {
  std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 5);
  if (duration.count() <= 0) duration = std::chrono::seconds(5);

  tarv::fixture::TestCompany company;
  tarv::fixture::InstallProductSchema(company);
  company.ExecuteSql(std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
                     kKey + "')");

  fs::path folder = fs::temp_directory_path() / ("tarv_rest_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    std::ofstream ini(folder / "Conexion.ini");
    ini << "[CONEXION]\nLR=R\nSERVIDOR=127.0.0.1\nDATOS=" << company.data_folder_text()
        << "\nEMPRESA=" << company.files().company.filename().string()
        << "\nUSUARIO=" << company.sysdba().user << "\nPASSWD=" << company.sysdba().password << "\n";
  }
  fs::permissions(folder / "Conexion.ini", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(folder / "APITarvQorin") << "program";
  int port = FreePort();
  std::ofstream(folder / "puerto.txt") << port;

  int status = 0;
  {
    tarv::rest::RestServer server({folder, folder / "APITarvQorin", "127.0.0.1"});
    if (server.Start() != tarv::rest::RestHost::StartResult::kListening) {
      std::fprintf(stderr, "rest_bench: the REST server did not start\n");
      status = 1;
    } else {
      std::vector<std::unique_ptr<httplib::Client>> clients;
      for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        clients.back()->set_keep_alive(true);
      }
      const std::string path = std::string("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION/") + kKey;
      PhaseResult http = RunPhase(duration, [&](int client) {
        httplib::Result reply = clients[client]->Post(path, "", "text/plain");
        return reply && reply->status == 200 && !reply->body.starts_with("Error") &&
               !reply->body.starts_with("La clave");
      });

      tarv::connection::ConexionIni ini = tarv::rest::ReadConexionIni((folder / "Conexion.ini").string());
      tarv::fb::ConnectionParams params = tarv::connection::CompanyConnectionParams(ini);
      PhaseResult floor = RunPhase(duration, [&](int) {
        try {
          tarv::fb::Attachment database(params);
          tarv::fb::Transaction transaction(database);
          transaction.Start();
          tarv::fb::Statement key(transaction, "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = 'Key' ");
          key.Open();
          return key.Fetch() && key.GetText("VALOR") == kKey;
        } catch (const std::exception&) {
          return false;
        }
      });

      std::printf("REST_GET_CONSULTAR_VERSION, %d clients, %lld s per phase\n", kClients,
                  static_cast<long long>(duration.count()));
      double http_rate = Print("http", http);
      double floor_rate = Print("floor", floor);
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("http / floor %.2f (target at least 0.70); p99 target under 100 ms\n",
                  floor_rate > 0 ? http_rate / floor_rate : 0.0);

      // Two query methods that read more than the key: the stock of the hammer in every keyed
      // warehouse, and the discounts of a customer with discount policies.
      auto query_phase = [&](const std::string& name, const std::string& parameters,
                             const std::string& reply_start) {
        const std::string body = std::string("{\"_parameters\":[\"") + kKey + "\"," + parameters + "]}";
        return RunPhase(duration, [&, name, body, reply_start](int client) {
          httplib::Result reply =
              clients[client]->Post("/qorin/tarv/Metodo/" + name, body, "application/json");
          return reply && reply->status == 200 && reply->body.starts_with(reply_start);
        });
      };
      for (const auto& [name, parameters, reply_start] :
           {std::tuple<std::string, std::string, std::string>{"REST_GET_EXISTENCIAS",
                                                              "\"\",\"\",0,1", "<Existencias>"},
            {"REST_GET_DESCUENTOS", "\"\",\"\",2,3,2", "<Descuentos>"}}) {
        std::printf("%s, %d clients, %lld s\n", name.c_str(), kClients,
                    static_cast<long long>(duration.count()));
        double rate = Print("http", query_phase(name, parameters, reply_start));
        std::printf("%s / floor %.2f (target at least 0.60)\n", name.c_str(),
                    floor_rate > 0 ? rate / floor_rate : 0.0);
      }
      std::printf("peak memory %ld MB\n", usage.ru_maxrss / 1024);
      server.Stop();
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
