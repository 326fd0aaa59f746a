// The initial load on loopback: a test company with 1,250 and then 5,000 active articles (each with
// a 20 KB picture, a key, a list-42 price and a tax) and as many customers (each with a main
// address and a key), sent in blocks of 100 to the substitute platform over HTTPS. Prints for each
// size the run's wall time, rows per second, the time spent waiting for the platform (beside the
// reading, not added to it), the floor: the same posts of the same bodies one after the other with
// the same client, without any database work, and the process's peak memory after each run. A first
// run of 1,250, not counted, comes before the measured ones.
//
//   initial_load_bench
//
// The company gets the indexes of the ERP's foreign keys on the tables looked up by article and
// customer, which the test company leaves out. Needs the local Firebird server and
// ISC_USER/ISC_PASSWORD. The platform runs as the program sorvel-sim beside this one, so that the
// requests it keeps do not count in this process's memory.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/large_jpeg.h"
#include "bench/support/measures.h"
#include "configurator/initialload/initial_load.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/https/curl_https_client.h"
#include "tests/service/support/service_company.h"

namespace {

using tarv::bench::Clock;
using tarv::bench::SecondsSince;
using tarv::bench::TimedTransport;

constexpr int kSmall = 1250;
constexpr int kLarge = 5000;
constexpr std::size_t kPictureBytes = 20 * 1024;
constexpr int kArticleBase = 100000;
constexpr int kCustomerBase = 200000;

// The substitute platform as a program of its own, stopped on destruction.
class SimProcess {
 public:
  explicit SimProcess(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path program =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "sorvel-sim";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string dir_text = dir.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>("--port"),
                               const_cast<char*>("0"),
                               const_cast<char*>("--dir"),
                               const_cast<char*>(dir_text.c_str()),
                               nullptr};
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + program.string());
    // "sorvel-sim: listening on https://127.0.0.1:PORT/"
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::size_t at = line.find("https://");
    if (at == std::string::npos) throw std::runtime_error("sorvel-sim did not start: " + line);
    base_url_ = line.substr(at);
  }

  ~SimProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  const std::string& base_url() const { return base_url_; }
  std::filesystem::path ca_file() const { return dir_ / "ca.pem"; }
  std::filesystem::path requests() const { return dir_ / "requests.jsonl"; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = 0;
  std::string base_url_;
};

// Active articles and customers with ids from `from` to `to` - 1 past their bases, made in one
// statement each on the server. Every article copies the picture of `picture_id`.
void AddRows(const tarv::fixture::TestCompany& company, int from, int to, int picture_id) {
  tarv::fb::Attachment attachment(company.CompanyAsSysdba());
  tarv::fb::Transaction write(attachment);
  write.Start();
  write.ExecuteAsGiven(
      "EXECUTE BLOCK AS\n"
      "DECLARE I INTEGER = " +
      std::to_string(from) +
      ";\n"
      "DECLARE A INTEGER;\n"
      "DECLARE C INTEGER;\n"
      "BEGIN\n"
      "  WHILE (I < " +
      std::to_string(to) +
      ") DO\n"
      "  BEGIN\n"
      "    A = " +
      std::to_string(kArticleBase) +
      " + I;\n"
      "    C = " +
      std::to_string(kCustomerBase) +
      " + I;\n"
      "    INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ESTATUS, ES_JUEGO, ES_ALMACENABLE, UNIDAD_VENTA,\n"
      "        CONTENIDO_UNIDAD_COMPRA, NOTAS_VENTAS, LINEA_ARTICULO_ID, SEGUIMIENTO)\n"
      "      VALUES (:A, 'Artículo de prueba ' || :I, 'A', 'N', 'S', 'PZA', 1, 'Notas del artículo', 1, 'N');\n"
      "    INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO_ID, CLAVE_ARTICULO, ARTICULO_ID, ROL_CLAVE_ART_ID)\n"
      "      VALUES (:A, 'ART-' || :A, :A, 17);\n"
      "    INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, MONEDA_ID)\n"
      "      VALUES (:A, :A, 42, 10 + :I, 1);\n"
      "    INSERT INTO IMPUESTOS_ARTICULOS (IMPUESTO_ART_ID, ARTICULO_ID, IMPUESTO_ID) VALUES (:A, :A, 1);\n"
      "    INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN)\n"
      "      SELECT :A, :A, IMAGEN FROM IMAGENES_ARTICULOS WHERE IMAGEN_ARTICULO_ID = " +
      std::to_string(picture_id) +
      ";\n"
      "    INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE, CONTACTO1, ESTATUS, MONEDA_ID, COND_PAGO_ID,\n"
      "        TIPO_CLIENTE_ID, ZONA_CLIENTE_ID, VENDEDOR_ID, COBRADOR_ID, LIMITE_CREDITO, NOTAS)\n"
      "      VALUES (:C, 'Cliente de prueba ' || :I, 'Contacto ' || :I, 'A', 1, 2, 2, 1, 1, 1, 1000,\n"
      "        'Notas del cliente');\n"
      "    INSERT INTO DIRS_CLIENTES (DIR_CLI_ID, CLIENTE_ID, NOMBRE_CONSIG, CALLE, NOMBRE_CALLE, NUM_EXTERIOR,\n"
      "        COLONIA, POBLACION, CIUDAD_ID, ESTADO_ID, PAIS_ID, CODIGO_POSTAL, TELEFONO1, EMAIL, RFC_CURP,\n"
      "        VIA_EMBARQUE_ID, ES_DIR_PPAL)\n"
      "      VALUES (:C, :C, 'Dirección principal', 'Av. Juárez 120', 'Av. Juárez', '120', 'Centro',\n"
      "        'Guadalajara', 1, 1, 1, '44100', '33 3614 0000', 'cliente' || :I || '@correo.example',\n"
      "        'XAXX010101000', 1, 'S');\n"
      "    INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE_ID, CLAVE_CLIENTE, CLIENTE_ID, ROL_CLAVE_CLI_ID)\n"
      "      VALUES (:C, 'C-' || :C, :C, 2);\n"
      "    I = I + 1;\n"
      "  END\n"
      "END");
  write.Commit();
}

// The indexes that the ERP's foreign keys give the tables the fillers look rows up in by article or
// customer; the test company leaves them out, and without them every lookup reads its whole table.
void IndexLookups(const tarv::fixture::TestCompany& company) {
  for (const char* table_column :
       {"CLAVES_ARTICULOS (ARTICULO_ID)", "PRECIOS_ARTICULOS (ARTICULO_ID)",
        "IMPUESTOS_ARTICULOS (ARTICULO_ID)", "IMAGENES_ARTICULOS (ARTICULO_ID)",
        "JUEGOS_DET (ARTICULO_ID)", "DIRS_CLIENTES (CLIENTE_ID)", "CLAVES_CLIENTES (CLIENTE_ID)"}) {
    const std::string text = table_column;
    company.ExecuteSql("CREATE INDEX BENCH_" + text.substr(0, text.find(' ')) + " ON " + text);
  }
}

// The picture every article copies, stored once under an id of its own.
constexpr int kPictureRow = 99999;
void StorePicture(const tarv::fixture::TestCompany& company) {
  const std::string jpeg = tarv::bench::LargeJpeg(company, kPictureBytes);
  tarv::fb::Attachment attachment(company.CompanyAsSysdba());
  tarv::fb::Transaction write(attachment);
  write.Start();
  tarv::fb::Statement insert(
      write,
      "INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, ARTICULO_ID, IMAGEN) "
      "VALUES (:ID, :ID, :IMAGEN)");
  insert.SetInt("ID", kPictureRow);
  insert.SetBinary("IMAGEN", jpeg);
  insert.Execute();
  write.Commit();
}

// The run's report: counts its lines and keeps those that tell of a failure.
class CountingReport : public tarv::configurator::initialload::LoadReport {
 public:
  void RegistraLog(std::string_view log) override {
    std::lock_guard lock(mutex_);
    ++lines_;
    if (log.find("Error") != std::string_view::npos ||
        log.find("error") != std::string_view::npos) {
      failures_.emplace_back(log.substr(0, 300));
    }
  }
  void Progress(std::string_view, long, long) override {}

  long lines() const { return lines_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::mutex mutex_;
  long lines_ = 0;
  std::vector<std::string> failures_;
};

struct RunFigures {
  double seconds = 0;
  double posting_seconds = 0;
  long posts = 0;
  long peak_kilobytes = 0;
  double floor_seconds = 0;
};

RunFigures RunOnce(tarv::service::testing::ServiceCompany& service) {
  CountingReport report;
  tarv::fb::Attachment company(service.company().CompanyAsSysdba());
  tarv::https::CurlHttpsClient curl(tarv::configurator::initialload::InitialLoadClientSettings());
  TimedTransport transport(curl);
  const Clock::time_point start = Clock::now();
  tarv::configurator::initialload::RunInitialLoad(company, transport, report,
                                                  std::stop_source().get_token());
  RunFigures figures;
  figures.seconds = SecondsSince(start);
  figures.posting_seconds = transport.seconds();
  figures.posts = transport.posts();
  figures.peak_kilobytes = tarv::bench::PeakKilobytes();
  if (!report.failures().empty()) {
    for (const std::string& failure : report.failures())
      std::fprintf(stderr, "  %s\n", failure.c_str());
    throw std::runtime_error("the run logged failures");
  }
  return figures;
}

// Posts the bodies of lines `first` to `first` + `count` - 1 of the platform's request log again,
// one after the other with the initial load's client; returns the time the posts took.
double Floor(const SimProcess& sim, long first, long count) {
  tarv::https::CurlHttpsClient client(tarv::configurator::initialload::InitialLoadClientSettings());
  const std::string address = sim.base_url() + "api/api.php";
  std::ifstream requests(sim.requests());
  std::string line;
  for (long i = 0; i < first && std::getline(requests, line); ++i) continue;
  double seconds = 0;
  for (long i = 0; i < count && std::getline(requests, line); ++i) {
    const std::string body = nlohmann::json::parse(line).at("body").get<std::string>();
    const Clock::time_point start = Clock::now();
    if (!client.Post(address, body).replied()) throw std::runtime_error("floor post failed");
    seconds += SecondsSince(start);
  }
  return seconds;
}

long LineCount(const std::filesystem::path& path) {
  std::ifstream in(path);
  long lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}

void Print(const char* title, int rows_of_each, const RunFigures& figures) {
  const double rows = 2.0 * rows_of_each;
  std::printf("%s: %d articles and %d customers, %ld posts\n", title, rows_of_each, rows_of_each,
              figures.posts);
  std::printf("  run %.3f s, %.0f rows/s; posts out %.3f s of it\n", figures.seconds,
              rows / figures.seconds, figures.posting_seconds);
  std::printf("  floor (the same posts, no database) %.3f s; run / floor = %.2f\n",
              figures.floor_seconds, figures.seconds / figures.floor_seconds);
  std::printf("  peak memory so far %.1f MB\n",
              static_cast<double>(figures.peak_kilobytes) / 1024.0);
}

}  // namespace

int main() {
  try {
    tarv::service::testing::ServiceCompany service;
    SimProcess sim(service.program_folder() / "sorvel");
    setenv("TARV_CA_FILE", sim.ca_file().c_str(), 1);
    service.SetPrefer("UrlWebservice", sim.base_url());
    service.SetPrefer("Key", "clave-del-banco-de-pruebas");
    service.SetPrefer("Num_Reg", "100");
    service.SetPrefer("OpcClientes", "O");
    // Only the rows made here go out in blocks.
    service.company().ExecuteSql("UPDATE ARTICULOS SET ESTATUS = 'B'");
    service.company().ExecuteSql("UPDATE CLIENTES SET ESTATUS = 'B'");
    IndexLookups(service.company());
    StorePicture(service.company());

    Clock::time_point made = Clock::now();
    AddRows(service.company(), 0, kSmall, kPictureRow);
    std::printf("made %d articles and customers in %.2f s\n", kSmall, SecondsSince(made));
    // A first run, not counted, pays for what any first run pays once (cold caches on both sides,
    // the allocator's first growth), so that the two sizes are compared on equal terms.
    const RunFigures warm_up = RunOnce(service);
    std::printf("warm-up run of 1,250 of each: %.3f s, peak memory %.1f MB\n", warm_up.seconds,
                static_cast<double>(warm_up.peak_kilobytes) / 1024.0);
    const long before_small = LineCount(sim.requests());
    RunFigures small = RunOnce(service);
    const long after_small = LineCount(sim.requests());

    made = Clock::now();
    AddRows(service.company(), kSmall, kLarge, kPictureRow);
    std::printf("made %d more in %.2f s\n", kLarge - kSmall, SecondsSince(made));
    RunFigures large = RunOnce(service);
    const long after_large = LineCount(sim.requests());

    small.floor_seconds = Floor(sim, before_small, after_small - before_small);
    large.floor_seconds = Floor(sim, after_small, after_large - after_small);
    Print("1,250 of each", kSmall, small);
    Print("5,000 of each", kLarge, large);
    std::printf("time of 5,000 / time of 1,250 = %.2f (linear: 4)\n",
                large.seconds / small.seconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "initial_load_bench: %s\n", e.what());
    return 1;
  }
}
