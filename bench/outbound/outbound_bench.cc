// One tick of the send cycles on loopback: a test company with 100 queued changes of each kind
// (customers, articles with a 50 KB picture, prices, stock, order status, counter sales, purchases,
// quotes), the substitute platform over HTTPS, and the service's tick. Prints the tick's wall time,
// events per second and the process's peak memory, beside the floor: the same number of posts of
// the same bodies through one reused HTTPS connection without any database work.
//
//   outbound_bench
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD. The platform runs in this process, so
// the peak memory includes it and the test company's set-up; the growth during the tick is printed
// too.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "bench/outbound/platform_world.h"
#include "bench/support/large_jpeg.h"
#include "bench/support/measures.h"
#include "fixtures/sorvel/sorvel_sim.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "service/send_cycles.h"
#include "service/service_tick.h"
#include "service/status_file.h"
#include "tests/service/support/service_company.h"

namespace {

using tarv::bench::Clock;
using tarv::bench::SecondsSince;
using tarv::bench::TimedTransport;

constexpr int kPerKind = 100;
constexpr std::size_t kPictureBytes = 50 * 1024;

// Queues 100 changes of each kind through the ERP's own tables, so that the triggers queue them.
void QueueChanges(tarv::service::testing::ServiceCompany& service) {
  service.SetPrefer("OpcClientes", "O");
  auto& company = service.company();
  const std::string jpeg = tarv::bench::LargeJpeg(company, kPictureBytes);

  tarv::fb::Attachment attachment(company.CompanyAsSysdba());
  tarv::fb::Transaction write(attachment);
  write.Start();
  write.ExecuteAsGiven(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < 100) DO
  BEGIN
    UPDATE CLIENTES SET CONTACTO1 = 'Contacto ' || :I WHERE CLIENTE_ID = 101 + :I;
    INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ESTATUS, ES_JUEGO, ES_ALMACENABLE, UNIDAD_VENTA,
        CONTENIDO_UNIDAD_COMPRA, LINEA_ARTICULO_ID, SEGUIMIENTO)
      VALUES (2001 + :I, 'Artículo de prueba ' || :I, 'A', 'N', 'S', 'PZA', 1, 1, 'N');
    INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO_ID, CLAVE_ARTICULO, ARTICULO_ID, ROL_CLAVE_ART_ID)
      VALUES (2001 + :I, 'ART-' || (2001 + :I), 2001 + :I, 17);
    INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, MONEDA_ID)
      VALUES (2001 + :I, 2001 + :I, 42, 10 + :I, 1);
    INSERT INTO SALDOS_IN (ARTICULO_ID, ALMACEN_ID, ANO, MES, ENTRADAS_UNIDADES, SALIDAS_UNIDADES)
      VALUES (2001 + :I, 1, 2026, 1, 50, :I);
    INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, SUCURSAL_ID, FOLIO, FECHA, CLAVE_CLIENTE, CLIENTE_ID,
        DIR_CLI_ID, DIR_CONSIG_ID, ALMACEN_ID, MONEDA_ID, ESTATUS, APLICADO, DESCRIPCION, COND_PAGO_ID,
        VENDEDOR_ID, IMPORTE_NETO, USUARIO_CREADOR)
      VALUES (3001 + :I, 'P', 1, 'B-' || :I, '2026-12-01', 'C-0002', 2, 2, 2, 1, 1, 'P', 'S', 'Pedido web', 2, 1,
        100, 'TARV_VENTAS');
    INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP) VALUES (3001 + :I, 'B-' || :I);
    INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, SUCURSAL_ID, FOLIO, FECHA, CLAVE_CLIENTE, CLIENTE_ID,
        DIR_CLI_ID, DIR_CONSIG_ID, ALMACEN_ID, MONEDA_ID, ESTATUS, APLICADO, DESCRIPCION, COND_PAGO_ID,
        VENDEDOR_ID, IMPORTE_NETO, USUARIO_CREADOR)
      VALUES (5001 + :I, 'C', 1, 'Q-' || :I, '2026-12-01', 'C-0002', 2, 2, 2, 1, 1, 'P', 'S', 'Cotización', 2, 1,
        285, 'TARV_VENTAS');
    INSERT INTO DOCTOS_VE_DET (DOCTO_VE_DET_ID, DOCTO_VE_ID, CLAVE_ARTICULO, ARTICULO_ID, UNIDADES,
        PRECIO_UNITARIO, PCTJE_DSCTO, DSCTO_ART, PRECIO_TOTAL_NETO, ROL, NOTAS, POSICION)
      VALUES (50001 + :I, 5001 + :I, 'MART-01', 1, 2, 150, 5, 5, 285, 'N', NULL, 1);
    INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, CLIENTE_ID, CLAVE_CLIENTE, DIR_CLI_ID,
        ALMACEN_ID, MONEDA_ID, ESTATUS, DESCRIPCION, IMPORTE_NETO)
      VALUES (4001 + :I, 'V', 'VB-' || :I, '2026-12-02', 2, 'C-0002', 2, 1, 1, 'N', 'Venta con envío', 249);
    INSERT INTO DOCTOS_PV_DET (DOCTO_PV_DET_ID, DOCTO_PV_ID, ARTICULO_ID, CLAVE_ARTICULO, UNIDADES,
        PRECIO_UNITARIO, PCTJE_DSCTO, PRECIO_TOTAL_NETO, ROL, POSICION)
      VALUES (40001 + 2 * :I, 4001 + :I, 7, 'ENVIO-07', 1, 99, 0, 99, 'N', 1);
    INSERT INTO DOCTOS_PV_DET (DOCTO_PV_DET_ID, DOCTO_PV_ID, ARTICULO_ID, CLAVE_ARTICULO, UNIDADES,
        PRECIO_UNITARIO, PCTJE_DSCTO, PRECIO_TOTAL_NETO, ROL, POSICION)
      VALUES (40002 + 2 * :I, 4001 + :I, 1, 'MART-01', 1, 150, 0, 150, 'N', 2);
    INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO, FECHA, PROVEEDOR_ID, ALMACEN_ID, ESTATUS)
      VALUES (6001 + :I, 'C', 'CB-' || :I, '2026-11-20', 1, 1, 'N');
    INSERT INTO DOCTOS_CM_DET (DOCTO_CM_DET_ID, DOCTO_CM_ID, ARTICULO_ID, CLAVE_ARTICULO, UNIDADES,
        PRECIO_UNITARIO)
      VALUES (6001 + :I, 6001 + :I, 2001 + :I, 'ART-' || (2001 + :I), 10, 9);
    I = I + 1;
  END
END)");
  tarv::fb::Statement picture(
      write,
      "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) "
      "VALUES (:ID, :ID, :IMAGEN)");
  for (int i = 0; i < kPerKind; ++i) {
    picture.SetInt("ID", 2001 + i);
    picture.SetBinary("IMAGEN", jpeg);
    picture.Execute();
  }
  write.Commit();
  // Order status changes, in a transaction of their own as an ERP user would save them.
  company.ExecuteSql("UPDATE DOCTOS_VE SET ESTATUS = 'S' WHERE DOCTO_VE_ID BETWEEN 3001 AND 3100");
}

// The number of rows left in the event queue and in the purchase queue.
long LeftInQueues(const tarv::fixture::TestCompany& company) {
  tarv::fb::Attachment attachment(company.CompanyAsSysdba());
  tarv::fb::Transaction read(attachment);
  read.Start();
  tarv::fb::Statement count(read,
                            "SELECT (SELECT COUNT(*) FROM QXTARV_GTT_EVENTOS) + "
                            "(SELECT COUNT(*) FROM QXTARV_DOCTOS_CM) AS N FROM RDB$DATABASE");
  count.Open();
  count.Fetch();
  return static_cast<long>(count.GetInt("N"));
}

}  // namespace

int main() {
  try {
    tarv::bench::PlatformWorld world;
    auto& service = world.service();
    auto& sim = world.sim();
    const tarv::https::ClientSettings& settings = world.settings();

    QueueChanges(service);
    const long queued = LeftInQueues(service.company());

    // The tick, as the service runs it.
    tarv::ini::LocalFileSystem files;
    tarv::service::ServiceDatabase database(files, service.program_folder().string());
    tarv::service::StatusFile status(files, service.program_folder().string());
    tarv::https::CurlHttpsClient curl(settings);
    TimedTransport transport(curl);
    tarv::service::PlatformClient platform(transport, database);
    // Each cycle timed on its own, in the order SendCyclesInOrder gives them.
    constexpr const char* kCycleNames[] = {
        "customers",     "articles",  "articles again (kits pass)",
        "prices",        "stock",     "order status",
        "counter sales", "purchases", "quotes"};
    std::vector<double> cycle_seconds;
    std::vector<tarv::service::SendCycle> timed;
    for (auto& cycle : SendCyclesInOrder(database, platform)) {
      timed.push_back([&cycle_seconds, cycle = std::move(cycle)](std::stop_token stop) {
        const Clock::time_point start = Clock::now();
        cycle(stop);
        cycle_seconds.push_back(SecondsSince(start));
      });
    }
    tarv::service::ServiceTick tick(database, status, platform, std::move(timed));
    const long peak_before = tarv::bench::PeakKilobytes();
    const Clock::time_point tick_start = Clock::now();
    tarv::bench::RunTick(tick);
    const double tick_seconds = SecondsSince(tick_start);
    const long peak_after = tarv::bench::PeakKilobytes();
    database.Desconectar();

    const auto requests = sim.Requests();
    const long left = LeftInQueues(service.company());
    std::size_t body_bytes = 0;
    for (const auto& request : requests) body_bytes += request.raw_body.size();

    // The floor: the same bodies, one after the other, through one reused connection.
    tarv::https::CurlHttpsClient floor_transport(settings);
    const std::string address = sim.base_url() + "api/api.php";
    const Clock::time_point floor_start = Clock::now();
    for (const auto& request : requests) {
      if (!floor_transport.Post(address, request.raw_body).replied())
        throw std::runtime_error("floor post failed");
    }
    const double floor_seconds = SecondsSince(floor_start);

    const long sent = queued - left;
    std::printf("outbound tick: %ld changes queued (%d of each kind), %ld sent, %ld left\n", queued,
                kPerKind, sent, left);
    std::printf("  posts %zu (version check included), bodies %.1f MB\n", requests.size(),
                static_cast<double>(body_bytes) / 1e6);
    std::printf("  tick wall time   %.3f s, %.1f events/s\n", tick_seconds,
                static_cast<double>(sent) / tick_seconds);
    std::printf("  of which posting %.3f s, database and building %.3f s\n", transport.seconds(),
                tick_seconds - transport.seconds());
    std::printf("  floor (same posts, one connection, no database) %.3f s; tick / floor = %.2f\n",
                floor_seconds, tick_seconds / floor_seconds);
    std::printf(
        "  peak memory %.1f MB (growth during the tick %.1f MB; platform and set-up included)\n",
        static_cast<double>(peak_after) / 1024.0,
        static_cast<double>(peak_after - peak_before) / 1024.0);
    std::printf("  TCP connections to the platform: %zu\n", sim.ConnectionCount());
    for (std::size_t i = 0; i < cycle_seconds.size() && i < std::size(kCycleNames); ++i) {
      std::printf("  cycle %-27s %.3f s\n", kCycleNames[i], cycle_seconds[i]);
    }
    return left == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "outbound_bench: %s\n", e.what());
    return 1;
  }
}
