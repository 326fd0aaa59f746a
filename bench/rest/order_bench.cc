// Order creation throughput: 8 clients on loopback each posting REST_NUEVO_PEDIDO documents of one
// order with five lines, every order with a purchase order of its own, all on one folio series.
//
//   order_bench [orders per client, default 25]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD. Prints orders per second, median and
// 99th-percentile latency, orders created, orders answered busy ("Red saturada") and other errors.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "restserver/rest_server.h"
#include "tests/restserver/host_test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
constexpr const char* kKey = "Clave-De-Prueba";

std::string OrderDocument(const std::string& orden_compra) {
  static const char* const kArticles[] = {"Martillo de uña 16 oz", "Desarmador plano 1/4", "Cinta métrica 5 m",
                                          "Foco LED 9 W", "ENVIOS A DOMICILIO"};
  std::string lines;
  for (const char* article : kArticles) {
    lines += std::string("<Detalle><NombreArticulo>") + article +
             "</NombreArticulo><Unidades>1</Unidades><Precio>10</Precio><Descuento>0</Descuento>"
             "<Importe>10</Importe></Detalle>";
  }
  return "<Pedidos><NuevoPedido><Cliente><Clave>C-0002</Clave></Cliente><Encabezado><Folio>A</Folio>"
         "<Almacen>Almacén General</Almacen><OrdenCompra>" + orden_compra +
         "</OrdenCompra></Encabezado><Detalles>" + lines + "</Detalles></NuevoPedido></Pedidos>";
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(fraction * sorted.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  int per_client = argc > 1 ? std::atoi(argv[1]) : 25;
  if (per_client <= 0) per_client = 25;

  tarv::fixture::TestCompany company;
  tarv::fixture::InstallProductSchema(company);
  company.ExecuteSql(std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
                     kKey + "')");

  fs::path folder = fs::temp_directory_path() / ("tarv_order_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    std::ofstream ini(folder / "Conexion.ini");
    ini << "[CONEXION]\nLR=R\nSERVIDOR=127.0.0.1\nDATOS=" << company.data_folder_text()
        << "\nEMPRESA=" << company.files().company.filename().string() << "\nUSUARIO=" << company.sysdba().user
        << "\nPASSWD=" << company.sysdba().password << "\n";
  }
  fs::permissions(folder / "Conexion.ini", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(folder / "APITarvQorin") << "program";
  const int port = tarv::rest::testing::FreeLoopbackPort();
  std::ofstream(folder / "puerto.txt") << port;

  int status = 0;
  {
    tarv::rest::RestServer server({folder, folder / "APITarvQorin", "127.0.0.1"});
    if (server.Start() != tarv::rest::RestHost::StartResult::kListening) {
      std::fprintf(stderr, "order_bench: the REST server did not start\n");
      status = 1;
    } else {
      std::vector<std::vector<double>> latencies(kClients);
      std::atomic<long> created{0}, busy{0}, errors{0};
      const Clock::time_point start = Clock::now();
      std::vector<std::thread> threads;
      for (int client = 0; client < kClients; ++client) {
        threads.emplace_back([&, client] {
          httplib::Client http("127.0.0.1", port);
          http.set_keep_alive(true);
          http.set_read_timeout(60);
          for (int i = 0; i < per_client; ++i) {
            const std::string orden_compra = "BENCH-" + std::to_string(client) + "-" + std::to_string(i);
            const nlohmann::json body = {{"_parameters", {OrderDocument(orden_compra), kKey}}};
            const Clock::time_point begin = Clock::now();
            httplib::Result reply = http.Post("/qorin/tarv/Metodo/REST_NUEVO_PEDIDO", body.dump(), "application/json");
            latencies[client].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            if (reply && reply->status == 200 && reply->body.find("<Error>") == std::string::npos &&
                reply->body.find("<Folio>A") != std::string::npos) {
              ++created;
            } else if (reply && reply->body.find("Red saturada") != std::string::npos) {
              ++busy;
            } else {
              ++errors;
            }
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      std::vector<double> all;
      for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
      std::sort(all.begin(), all.end());
      std::printf("REST_NUEVO_PEDIDO, %d clients, one order of five lines per request\n", kClients);
      std::printf("%zu requests in %.2f s  %.1f orders created per second  median %.2f ms  p99 %.2f ms\n",
                  all.size(), seconds, created / seconds, Percentile(all, 0.5), Percentile(all, 0.99));
      std::printf("created %ld  busy %ld  other errors %ld\n", created.load(), busy.load(), errors.load());
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
