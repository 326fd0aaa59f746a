// Order creation on loopback: REST_NUEVO_PEDIDO documents of one order with five lines, every order
// with a purchase order of its own, all on one folio series, in three phases:
//   - one client, one order after the other (the latency of a single order);
//   - 8 clients at once (orders per second and the 99th percentile);
//   - 32 clients at once for a fixed time (no order may be answered busy, none may fail).
// At the end the folios handed out are checked: one per created order, consecutive, and the
// series counter moved by as many.
//
//   order_bench [seconds of the 32-client phase, default 60] [orders per client at 8, default 25]
//               [orders of the single client, default 40]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD.
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/rest/bench_support.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/rest_server.h"
#include "restserver/writers/sales_document_writer.h"

namespace {

using tarv::bench::kKey;
using tarv::bench::Phase;

std::string OrderDocument(const std::string& orden_compra) {
  static const char* const kArticles[] = {"Martillo de uña 16 oz", "Desarmador plano 1/4",
                                          "Cinta métrica 5 m", "Foco LED 9 W",
                                          "ENVIOS A DOMICILIO"};
  std::string lines;
  for (const char* article : kArticles) {
    lines += std::string("<Detalle><NombreArticulo>") + article +
             "</NombreArticulo><Unidades>1</Unidades><Precio>10</Precio><Descuento>0</Descuento>"
             "<Importe>10</Importe></Detalle>";
  }
  return "<Pedidos><NuevoPedido><Cliente><Clave>C-0002</Clave></Cliente><Encabezado><Folio>A</Folio>"
         "<Almacen>Almacén General</Almacen><OrdenCompra>" +
         orden_compra + "</OrdenCompra></Encabezado><Detalles>" + lines +
         "</Detalles></NuevoPedido></Pedidos>";
}

// Posts orders and sorts their replies.
class OrderClients {
 public:
  explicit OrderClients(int port) : port_(port) {}

  // One order of client `client` in the phase `phase`; false unless it was created.
  bool Post(const std::string& phase, int client) {
    thread_local std::unique_ptr<httplib::Client> http;
    if (!http) {
      http = tarv::bench::PlatformClient(port_);
      http->set_read_timeout(120);
    }
    const std::string orden_compra =
        phase + "-" + std::to_string(client) + "-" + std::to_string(++sequence_);
    const nlohmann::json body = {{"_parameters", {OrderDocument(orden_compra), kKey}}};
    httplib::Result reply =
        http->Post("/qorin/tarv/Metodo/REST_NUEVO_PEDIDO", body.dump(), "application/json");
    const std::string text = reply ? reply->body : std::string();
    const size_t folio = text.find("<Folio>A");
    if (reply && reply->status == 200 && text.find("<Error>") == std::string::npos &&
        folio != std::string::npos) {
      std::lock_guard lock(mutex_);
      folios_.insert(text.substr(folio + 7, 9));
      return true;
    }
    if (text.find("Red saturada") != std::string::npos) {
      ++busy_;
    } else {
      std::lock_guard lock(mutex_);
      if (failures_.size() < 3) failures_.insert(reply ? text : httplib::to_string(reply.error()));
    }
    return false;
  }

  // Up to three different replies of failed orders other than busy ones.
  const std::set<std::string>& failures() const { return failures_; }

  // Busy answers since the last call.
  long TakeBusy() { return busy_.exchange(0); }
  const std::set<std::string>& folios() const { return folios_; }

 private:
  int port_;
  std::atomic<long> sequence_{0};
  std::atomic<long> busy_{0};
  std::mutex mutex_;
  std::set<std::string> folios_;
  std::set<std::string> failures_;
};

// The first column of the first row of `sql` as a number; -1 without one.
long long Number(const tarv::fb::ConnectionParams& params, const char* sql) {
  tarv::fb::Attachment database(params);
  tarv::fb::Transaction read(database);
  read.Start();
  tarv::fb::Statement query(read, sql);
  query.Open();
  return query.Fetch() ? query.GetInt("N") : -1;
}

constexpr const char* kCounterOfSeriesA =
    "SELECT CONSECUTIVO AS N FROM FOLIOS_VENTAS WHERE FOLIO_VENTAS_ID = 1";
// Pages the server has written to the database file since it opened it. With forced writes each is
// a synchronous write, most of them at commits.
constexpr const char* kPagesWritten =
    "SELECT S.MON$PAGE_WRITES AS N FROM MON$IO_STATS S JOIN MON$DATABASE D ON D.MON$STAT_ID = S.MON$STAT_ID";

}  // namespace

int main(int argc, char** argv) {
  const auto argument = [&](int index, int fallback) {
    const int value = argc > index ? std::atoi(argv[index]) : 0;
    return value > 0 ? value : fallback;
  };
  const std::chrono::seconds crowd_seconds(argument(1, 60));
  const int per_client = argument(2, 25);
  const int single_orders = argument(3, 40);

  tarv::bench::ServiceFolder folder;
  tarv::rest::RestServer server({folder.path(), folder.program(), "127.0.0.1"});
  if (server.Start() != tarv::rest::RestHost::StartResult::kListening) {
    std::fprintf(stderr, "order_bench: the REST server did not start\n");
    return 1;
  }
  const long long counter_before = Number(folder.CompanyParams(), kCounterOfSeriesA);
  const long long pages_before = Number(folder.CompanyParams(), kPagesWritten);
  OrderClients clients(folder.port());
  std::printf("REST_NUEVO_PEDIDO, one order of five lines per request, series A\n");
  tarv::bench::PrintLoad("at start");

  const Phase single = tarv::bench::RunCount(
      1, single_orders, [&](int client) { return clients.Post("ONE", client); });
  tarv::bench::PrintPhase("1 client", single);
  std::printf("    busy %ld; target median under 40 ms\n", clients.TakeBusy());

  const Phase eight = tarv::bench::RunCount(
      8, per_client, [&](int client) { return clients.Post("EIGHT", client); });
  tarv::bench::PrintPhase("8 clients", eight);
  std::printf("    busy %ld; target at least 60 orders per second, p99 under 400 ms\n",
              clients.TakeBusy());

  const Phase crowd = tarv::bench::RunFor(
      32, crowd_seconds, [&](int client) { return clients.Post("CROWD", client); });
  tarv::bench::PrintPhase("32 clients, " + std::to_string(crowd_seconds.count()) + " s", crowd);
  std::printf("    busy %ld; target no busy answer and no error\n", clients.TakeBusy());

  const long long counter_after = Number(folder.CompanyParams(), kCounterOfSeriesA);
  const long long pages_after = Number(folder.CompanyParams(), kPagesWritten);
  const std::set<std::string>& folios = clients.folios();
  const size_t created = single.latencies_ms.size() - single.errors + eight.latencies_ms.size() -
                         eight.errors + crowd.latencies_ms.size() - crowd.errors;
  const bool consecutive =
      !folios.empty() && *folios.begin() == tarv::rest::FolioText("A", counter_before) &&
      *folios.rbegin() == tarv::rest::FolioText("A", counter_before + folios.size() - 1);
  std::printf("folios: %zu orders created, %zu distinct folios, %s; series counter %lld -> %lld\n",
              created, folios.size(),
              consecutive ? "consecutive from the counter" : "NOT consecutive", counter_before,
              counter_after);
  if (created > 0) {
    std::printf("database pages written per order: %.1f\n",
                static_cast<double>(pages_after - pages_before) / created);
  }
  for (const std::string& failure : clients.failures())
    std::printf("a failed order's reply: %s\n", failure.c_str());
  std::printf("company database attachments open at most: %zu\n",
              server.company_attachments().peak_open_count());
  tarv::bench::PrintLoad("at the end");
  server.Stop();
  return 0;
}
