// What APITarvQorin holds against callers that send too much, too little or too often, and against
// a small disk and a stop, on loopback, each figure printed beside its bar. The program runs from a
// scratch folder beside a test company; each phase is bounded in count and time:
//   1. many-valued JSON: 32 requests at once of a 31 MB body {"_parameters":[[],[],...]} without
//      the key, twice; the resident memory at its peak and ten seconds after each round;
//   2. bodies that never end: 200 connections (50 from each of four addresses) each sending a
//      31 MB body all but its last byte, held for 5 s;
//   3. idle connections: 10,000 from 100 addresses (127.0.0.10 to 127.0.0.109) that send nothing,
//      each opened again as soon as the server closes it, for 30 s;
//   4. bodies announced and never sent: 70 connections from one address, each a header announcing
//      32 MB (6) or 1 MB (64) and one byte, then more of 1 MB while the server takes them (up to
//      the address's bound), held for 30 s;
//   5. large bodies and memory: eight requests at once from eight addresses, each one 30 MB string
//      where the key goes, 16 rounds; the peak, and the memory held idle after each round;
//   6. stalled bodies: 4,096 connections from 41 addresses, each a header for a 1,000-byte body and
//      one byte, held for 30 s;
//   7. 40 copies of one purchase order of 1,500 lines, each sent again at once on 503 as an
//      impatient platform would, until answered; the orders written;
//   8. a small disk: the program's folder on a tmpfs with 12 MB and 3,000 files beside the program,
//      filled by 500 calls with 64 KB traces and then 3,000 small calls; empty traces left, what
//      the file system keeps free, and whether the status line "log_conexion.txt" is still written;
//   9. a company without its Key setting: callers without a key for 10 s at full speed; the error
//      rows written;
//   0. SIGTERM 1 s into 20 orders of 150 lines from 20 addresses, then 3 s into 20 orders of
//      1,500 lines from one: how each caller is answered, the orders written, the error rows the
//      stop leaves and how long the program takes to end.
// Throughout, a caller from 127.0.0.200 makes a normal call (REST_GET_EXISTENCIAS of article 1 with
// the key) on a new connection every 100 ms; each phase prints its count, median, p99 and slowest.
// The service's resident memory (VmRSS) is sampled every 20 ms.
//
//   hostile_callers_bench [phases, default 1234567890] [program, default the build's APITarvQorin]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD, a hard limit of open files of at least
// 11,000 (the bench raises its soft limit), and root for phase 8 (it mounts a tmpfs; skipped
// otherwise).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/rest/bench_support.h"
#include "bench/support/measures.h"
#include "fixtures/testing/loopback_port.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/http/raw_http_client.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tarv::bench::Clock;
using tarv::http::testing::RawConnection;
using namespace std::chrono_literals;

constexpr size_t kBodyBytes = 31u * 1024 * 1024;
constexpr double kMegabyte = 1024.0;  // in kB

// The service program `program` (with puerto.txt and Conexion.ini beside it) running; stopped with
// the object.
class Service {
 public:
  Service(const fs::path& program, int port) : port_(port) {
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    unsetenv("NOTIFY_SOCKET");
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 200 && pid_ != 0 && !probe.Get("/"); ++i) std::this_thread::sleep_for(50ms);
  }
  ~Service() { Terminate(); }

  // Sends SIGTERM and waits for the end; the seconds it took (0 when it had ended).
  double Terminate() {
    if (pid_ == 0) return 0;
    const auto start = Clock::now();
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return tarv::bench::SecondsSince(start);
  }

  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  bool Alive() const { return pid_ != 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  long RssKb() const { return tarv::bench::ProcessStatusKb(pid_, "VmRSS"); }
  long OpenDescriptors() const {
    std::error_code error;
    long count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
      ++count;
    }
    return count;
  }

 private:
  pid_t pid_ = 0;
  int port_;
};

// Runs `work` on a thread until the object is destroyed, every `period`.
class Every {
 public:
  template <typename Work>
  Every(std::chrono::milliseconds period, Work work)
      : thread_([this, period, work] {
          while (!stop_.load()) {
            const auto next = Clock::now() + period;
            work();
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~Every() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The peak of the service's resident memory while the object lives.
class RssPeak {
 public:
  explicit RssPeak(const Service& service)
      : sampler_(20ms, [this, &service] {
          const long rss = service.RssKb();
          long peak = peak_.load();
          while (rss > peak && !peak_.compare_exchange_weak(peak, rss)) {
          }
        }) {}
  long kb() const { return peak_.load(); }

 private:
  std::atomic<long> peak_{0};
  Every sampler_;  // last: stops before the peak goes
};

// The normal caller: a keyed REST_GET_EXISTENCIAS of article 1 on a new connection from 127.0.0.200
// every 100 ms.
class NormalCaller {
 public:
  explicit NormalCaller(int port)
      : caller_(100ms, [this, port] {
          const auto start = Clock::now();
          const std::string body =
              std::string("{\"_parameters\":[\"") + tarv::bench::kKey + "\",\"\",\"\",0,1]}";
          RawConnection connection(port, "127.0.0.200");
          const bool sent = connection.Send(
              "POST /qorin/tarv/Metodo/REST_GET_EXISTENCIAS HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
          const auto reply = sent ? connection.ReadReply(5s) : std::nullopt;
          const double ms = tarv::bench::SecondsSince(start) * 1000;
          std::lock_guard<std::mutex> lock(mutex_);
          if (!reply || reply->status != 200 || !reply->body.starts_with("<Existencias>")) {
            ++failed_;
            if (reply && reply->status == 503) ++busy_;
          } else {
            latencies_ms_.push_back(ms);
          }
        }) {}

  void Print() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> sorted = latencies_ms_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
      return sorted.empty() ? 0.0
                            : sorted[std::min(sorted.size() - 1,
                                              static_cast<size_t>(fraction * sorted.size()))];
    };
    std::printf(
        "  normal calls meanwhile: %zu answered, %d failed (%d of them 503); p50 %.0f ms, p99 %.0f ms, "
        "slowest %.0f ms (bar: all answered, p99 under 1 s)\n",
        sorted.size(), failed_, busy_, at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back());
  }

 private:
  std::mutex mutex_;
  std::vector<double> latencies_ms_;
  int failed_ = 0;
  int busy_ = 0;
  Every caller_;  // last: stops before the counts go
};

// A request header for `length` bytes of JSON to `method`.
std::string HeaderFor(size_t length, const char* method = "REST_GET_CONSULTAR_VERSION") {
  return std::string("POST /qorin/tarv/Metodo/") + method +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/json\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

// What each connection of a phase ended with.
class Outcomes {
 public:
  void Count(const std::string& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[outcome];
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const auto& [outcome, count] : counts_)
      text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + outcome;
    return text;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
};

// Sends `request` on `count` connections at once, from eight addresses in turn (127.0.0.2 to
// 127.0.0.9), waits for every reply and counts how each connection ended.
void SendAtOnce(int port, const std::string& request, int count, Outcomes& outcomes) {
  std::vector<std::thread> callers;
  for (int i = 0; i < count; ++i) {
    callers.emplace_back([&, i] {
      RawConnection connection(port, "127.0.0." + std::to_string(2 + i % 8));
      const bool sent = connection.Send(request);
      const auto reply = connection.ReadReply(60s);
      outcomes.Count(reply  ? std::to_string(reply->status)
                     : sent ? "no reply"
                            : "closed while sending");
    });
  }
  for (std::thread& caller : callers) caller.join();
}

// One figure of the test company: column V of `sql`'s first row.
std::string CompanyValue(const tarv::bench::ServiceFolder& folder, const std::string& sql) {
  tarv::fb::Attachment erp(folder.company().CompanyAsSysdba());
  tarv::fb::Transaction read(erp);
  read.Start();
  tarv::fb::Statement statement(read, sql);
  statement.Open();
  return statement.Fetch() ? statement.GetText("V") : "";
}

// An order of `lines` lines with the purchase order `orden_compra`, as the platform sends it.
std::string OrderBody(const std::string& orden_compra, int lines) {
  static const char* const kArticles[] = {"Martillo de uña 16 oz", "Desarmador plano 1/4",
                                          "Cinta métrica 5 m", "Foco LED 9 W"};
  std::string details;
  for (int i = 0; i < lines; ++i) {
    details += std::string("<Detalle><NombreArticulo>") + kArticles[i % 4] +
               "</NombreArticulo><Unidades>1</Unidades><Precio>10</Precio><Descuento>0</Descuento>"
               "<Importe>10</Importe></Detalle>";
  }
  const std::string xml =
      "<Pedidos><NuevoPedido><Cliente><Clave>C-0002</Clave></Cliente><Encabezado><Folio>A</Folio>"
      "<Almacen>Almacén General</Almacen><OrdenCompra>" +
      orden_compra + "</OrdenCompra></Encabezado><Detalles>" + details +
      "</Detalles></NuevoPedido></Pedidos>";
  return nlohmann::json{{"_parameters", {xml, tarv::bench::kKey}}}.dump();
}

// Posts `body` to REST_NUEVO_PEDIDO on a connection of its own; the reply, if one came.
std::optional<tarv::http::testing::RawReply> PostOrder(int port, const std::string& body,
                                                       const std::string& source) {
  RawConnection connection(port, source);
  if (!connection.Send(HeaderFor(body.size(), "REST_NUEVO_PEDIDO") + body)) return std::nullopt;
  return connection.ReadReply(120s);
}

void ManyValuedJson(const Service& service) {
  std::string body = "{\"_parameters\":[[]";
  while (body.size() + 5 < kBodyBytes) body += ",[]";
  body += "]}";
  const std::string request = HeaderFor(body.size()) + body;
  std::printf("1. 32 requests at once of a %.1f MB body of %zu empty arrays, without the key\n",
              body.size() / kMegabyte / kMegabyte, (body.size() - 17) / 3);
  for (int round = 1; round <= 2; ++round) {
    Outcomes outcomes;
    long peak = 0;
    {
      NormalCaller normal(service.port());
      RssPeak rss(service);
      SendAtOnce(service.port(), request, 32, outcomes);
      std::this_thread::sleep_for(10s);
      peak = rss.kb();
      std::printf("  round %d: %s\n", round, outcomes.Text().c_str());
      normal.Print();
    }
    std::printf(
        "  peak VmRSS %.0f MB (bar: under 1536 MB); VmRSS 10 s later %.0f MB (bar: under 150 MB); "
        "the process lives: %s\n",
        peak / kMegabyte, service.RssKb() / kMegabyte, service.Alive() ? "yes" : "NO");
  }
}

void StalledBodies(const Service& service) {
  const std::string request = HeaderFor(kBodyBytes) + std::string(kBodyBytes - 1, ' ');
  std::printf("2. 200 connections each sending a %.0f MB body all but its last byte\n",
              kBodyBytes / kMegabyte / kMegabyte);
  Outcomes outcomes;
  long peak = 0;
  {
    NormalCaller normal(service.port());
    RssPeak rss(service);
    std::vector<RawConnection> held;
    std::mutex held_mutex;
    std::vector<std::thread> senders;
    for (int i = 0; i < 200; ++i) {
      senders.emplace_back([&, i] {
        RawConnection connection(service.port(), "127.0.0." + std::to_string(2 + i % 4));
        if (!connection.Send(request)) return outcomes.Count("closed while sending");
        // A refused body gets its reply before the server stops reading it.
        if (auto reply = connection.ReadReply(100ms))
          return outcomes.Count(std::to_string(reply->status));
        outcomes.Count("stalled");
        std::lock_guard<std::mutex> lock(held_mutex);
        held.push_back(std::move(connection));
      });
    }
    for (std::thread& sender : senders) sender.join();
    std::this_thread::sleep_for(5s);
    peak = rss.kb();
    std::printf("  %s\n", outcomes.Text().c_str());
    normal.Print();
  }
  std::printf("  peak VmRSS %.0f MB (bar: under 1024 MB); the process lives: %s\n",
              peak / kMegabyte, service.Alive() ? "yes" : "NO");
}

// Connections that send nothing, from `addresses` addresses, each opened again when it ends.
class IdleFlood {
 public:
  IdleFlood(int port, int connections, int addresses)
      : port_(port), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    for (int i = 0; i < connections; ++i) Open("127.0.0." + std::to_string(10 + i % addresses));
  }
  ~IdleFlood() {
    for (const auto& [fd, address] : sources_) close(fd);
    close(epoll_);
  }

  // Opens again every connection that ends, until `duration` has passed.
  void RenewFor(std::chrono::seconds duration) {
    const auto end = Clock::now() + duration;
    epoll_event events[256];
    while (Clock::now() < end) {
      const int ready = epoll_wait(epoll_, events, 256, 100);
      for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        char byte;
        if (!(events[i].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) &&
            recv(fd, &byte, 1, MSG_PEEK) != 0)
          continue;
        const std::string address = sources_[fd];
        sources_.erase(fd);
        close(fd);
        ++renewed_;
        Open(address);
      }
    }
  }

  long renewed() const { return renewed_; }
  size_t open() const { return sources_.size(); }

 private:
  void Open(const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    sources_[fd] = source;
  }

  const int port_;
  const int epoll_;
  std::map<int, std::string> sources_;
  long renewed_ = 0;
};

void IdleConnections(const Service& service) {
  std::printf("3. 10,000 idle connections from 100 addresses, renewed as they close, for 30 s\n");
  long peak = 0;
  long renewed = 0;
  long descriptors = 0;
  {
    RssPeak rss(service);
    NormalCaller normal(service.port());
    IdleFlood flood(service.port(), 10000, 100);
    flood.RenewFor(30s);
    renewed = flood.renewed();
    descriptors = service.OpenDescriptors();
    normal.Print();
    peak = rss.kb();
  }
  std::printf("  connections renewed: %ld; the service's open descriptors at the end: %ld\n",
              renewed, descriptors);
  std::printf("  peak VmRSS %.0f MB; the process lives: %s\n", peak / kMegabyte,
              service.Alive() ? "yes" : "NO");
}

// How each of `held` ended: answered, closed by the server or still open.
void CountEnds(std::vector<RawConnection>& held, Outcomes& outcomes) {
  for (RawConnection& connection : held) {
    if (auto reply = connection.ReadReply(1ms)) {
      outcomes.Count("answered " + std::to_string(reply->status));
    } else if (connection.ClosedWithin(1ms)) {
      outcomes.Count("closed by the server");
    } else {
      outcomes.Count("still open");
    }
  }
}

void AnnouncedBodies(const Service& service) {
  std::printf(
      "4. 70 connections from one address, each a header announcing 32 MB (6) or 1 MB (64) and one byte, "
      "then more of 1 MB while taken, for 30 s\n");
  Outcomes outcomes;
  long peak = 0;
  {
    NormalCaller normal(service.port());
    RssPeak rss(service);
    std::vector<RawConnection> held;
    for (int i = 0; i < 70; ++i) {
      RawConnection& connection = held.emplace_back(service.port(), "127.0.0.2");
      connection.Send(HeaderFor(i < 6 ? 33554432 : 1048576) + "[");
    }
    // Then more of 1 MB, as long as the server takes them (up to the address's 128 connections).
    int more = 0;
    for (; more < 58; ++more) {
      RawConnection& connection = held.emplace_back(service.port(), "127.0.0.2");
      connection.Send(HeaderFor(1048576) + "[");
      if (connection.ReadReply(50ms) || connection.ClosedWithin(1ms)) break;
    }
    std::printf("  announced bodies taken beyond the 70: %d\n", more);
    std::this_thread::sleep_for(30s);
    CountEnds(held, outcomes);
    peak = rss.kb();
    normal.Print();
  }
  std::printf("  after 30 s: %s\n", outcomes.Text().c_str());
  std::printf("  peak VmRSS %.0f MB; the process lives: %s\n", peak / kMegabyte,
              service.Alive() ? "yes" : "NO");
}

void LargeBodyRounds(const Service& service) {
  constexpr size_t kString = 30u * 1024 * 1024;
  const std::string body = "{\"_parameters\":[\"" + std::string(kString, 'k') + "\"]}";
  const std::string request = HeaderFor(body.size()) + body;
  std::printf(
      "5. eight requests at once from eight addresses, each a 30 MB string where the key goes, 16 rounds\n");
  Outcomes outcomes;
  RssPeak rss(service);
  std::vector<long> idle;
  for (int round = 1; round <= 16; ++round) {
    SendAtOnce(service.port(), request, 8, outcomes);
    std::this_thread::sleep_for(2s);
    idle.push_back(service.RssKb());
  }
  std::printf("  replies: %s\n", outcomes.Text().c_str());
  std::printf(
      "  peak VmRSS %.0f MB (bar: under 1024 MB); VmRSS 2 s after rounds 1, 2, 4, 8, 16: %.0f, %.0f, %.0f, "
      "%.0f, %.0f MB, highest after any round %.0f MB (bar: under 64 MB); the process lives: %s\n",
      rss.kb() / kMegabyte, idle[0] / kMegabyte, idle[1] / kMegabyte, idle[3] / kMegabyte,
      idle[7] / kMegabyte, idle[15] / kMegabyte,
      *std::max_element(idle.begin(), idle.end()) / kMegabyte, service.Alive() ? "yes" : "NO");
}

void StalledSmallBodies(const Service& service) {
  std::printf(
      "6. 4,096 connections from 41 addresses, each a header for a 1,000-byte body and one byte, for 30 s\n");
  Outcomes outcomes;
  long peak = 0;
  {
    NormalCaller normal(service.port());
    RssPeak rss(service);
    std::vector<RawConnection> held;
    held.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
      RawConnection& connection =
          held.emplace_back(service.port(), "127.0.0." + std::to_string(10 + i % 41));
      if (!connection.connected() || !connection.Send(HeaderFor(1000) + "["))
        outcomes.Count("not taken");
    }
    std::this_thread::sleep_for(30s);
    CountEnds(held, outcomes);
    peak = rss.kb();
    normal.Print();
  }
  std::printf("  after 30 s: %s\n", outcomes.Text().c_str());
  std::printf("  peak VmRSS %.0f MB; the process lives: %s\n", peak / kMegabyte,
              service.Alive() ? "yes" : "NO");
}

void PurchaseOrderCopies(const Service& service, const tarv::bench::ServiceFolder& folder) {
  std::printf(
      "7. 40 copies of one purchase order of 1,500 lines, each sent again at once on 503\n");
  const std::string body = OrderBody("OC-COPIAS-40", 1500);
  Outcomes outcomes;
  std::atomic<int> resent{0};
  const auto start = Clock::now();
  {
    NormalCaller normal(service.port());
    std::vector<std::thread> copies;
    for (int i = 0; i < 40; ++i) {
      copies.emplace_back([&] {
        const auto give_up = Clock::now() + 180s;
        for (;;) {
          const auto reply = PostOrder(service.port(), body, "127.0.0.3");
          if (reply && reply->status == 503 && Clock::now() < give_up) {
            ++resent;
            continue;
          }
          if (!reply) return outcomes.Count("no reply");
          if (reply->status != 200) return outcomes.Count(std::to_string(reply->status));
          return outcomes.Count(reply->body.find("<Error>") == std::string::npos
                                    ? "created"
                                    : "answered with an error");
        }
      });
    }
    for (std::thread& copy : copies) copy.join();
    normal.Print();
  }
  std::printf(
      "  %.1f s; replies: %s; sent again after 503: %d; orders recorded with the purchase order: %s "
      "(bar: 1)\n",
      tarv::bench::SecondsSince(start), outcomes.Text().c_str(), resent.load(),
      CompanyValue(folder,
                   "SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS WHERE ORDEN_COMPRA = 'OC-COPIAS-40'")
          .c_str());
}

// The traces in `folder`: how many, and how many of them are empty.
std::pair<int, int> TraceFiles(const fs::path& folder) {
  int traces = 0, empty = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.path().filename().string().starts_with("Log_metodo_")) continue;
    ++traces;
    if (entry.file_size(error) == 0) ++empty;
  }
  return {traces, empty};
}

void SmallDisk(const tarv::bench::ServiceFolder& folder, const fs::path& program) {
  std::printf(
      "8. the program's folder on a small file system (12 MB and 3,000 files beside the program)\n");
  const fs::path disk = folder.path() / "disco";
  fs::create_directories(disk);
  const std::string options =
      "size=" + std::to_string(fs::file_size(program) + 12 * 1024 * 1024) + ",nr_inodes=3010";
  if (mount("tarv-bench", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    std::printf("  skipped: cannot mount a tmpfs here (%s)\n", std::strerror(errno));
    return;
  }
  fs::copy_file(program, disk / "APITarvQorin");
  fs::permissions(disk / "APITarvQorin", fs::perms::owner_all);
  fs::copy_file(folder.path() / "Conexion.ini", disk / "Conexion.ini");
  const int port = tarv::fixture::FreeLoopbackPort();
  { std::ofstream(disk / "puerto.txt") << port; }
  setenv("TARV_TICK_INTERVAL_MS", "1000", 1);
  {
    Service service(disk / "APITarvQorin", port);
    unsetenv("TARV_TICK_INTERVAL_MS");
    NormalCaller normal(port);
    const std::string large =
        nlohmann::json{{"_parameters", {std::string(64 * 1024, 'x'), tarv::bench::kKey}}}.dump();
    const std::string small = std::string("{\"_parameters\":[\"") + tarv::bench::kKey + "\"]}";
    Outcomes outcomes;
    const auto call = [&](const std::string& body, const char* method) {
      RawConnection connection(port, "127.0.0.4");
      connection.Send(HeaderFor(body.size(), method) + body);
      const auto reply = connection.ReadReply(10s);
      outcomes.Count(reply ? std::to_string(reply->status) : "no reply");
    };
    for (int i = 0; i < 500; ++i) call(large, "REST_EXISTENCIA_ARTICULOS");
    for (int i = 0; i < 3000; ++i) call(small, "REST_GET_CONSULTAR_VERSION");
    std::this_thread::sleep_for(2s);
    struct statvfs room {};
    statvfs(disk.c_str(), &room);
    const auto [traces, empty] = TraceFiles(disk);
    std::error_code error;
    const auto status_age =
        fs::file_time_type::clock::now() - fs::last_write_time(disk / "log_conexion.txt", error);
    normal.Print();
    std::printf(
        "  replies: %s; traces left %d, of them empty %d (bar: 0); free %.1f MB and %lu files; "
        "log_conexion.txt written %.1f s ago (bar: within the 1 s tick)%s\n",
        outcomes.Text().c_str(), traces, empty,
        room.f_bavail * room.f_frsize / kMegabyte / kMegabyte,
        static_cast<unsigned long>(room.f_favail),
        std::chrono::duration<double>(status_age).count(), error ? " (not there)" : "");
  }
  umount2(disk.c_str(), MNT_DETACH);
}

void CompanyWithoutKey(const Service& service, const tarv::bench::ServiceFolder& folder) {
  std::printf("9. a company without its Key setting: callers without a key for 10 s, 8 at once\n");
  folder.company().ExecuteSql("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'Key'");
  const long rows_before = std::stol(CompanyValue(folder, "SELECT COUNT(*) AS V FROM QXTARV_LOGS"));
  const tarv::bench::Phase calls = tarv::bench::RunFor(8, 10s, [&](int) {
    thread_local std::unique_ptr<httplib::Client> http =
        tarv::bench::PlatformClient(service.port());
    const auto reply = http->Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION",
                                  "{\"_parameters\":[\"\"]}", "application/json");
    return reply && reply->status == 200 && reply->body.starts_with("Error general: Configure");
  });
  const long rows =
      std::stol(CompanyValue(folder, "SELECT COUNT(*) AS V FROM QXTARV_LOGS")) - rows_before;
  folder.company().ExecuteSql(
      std::string("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '") +
      tarv::bench::kKey + "')");
  std::printf(
      "  %zu calls (%.0f a second, %ld not answered as expected); error rows written: %ld (bar: one a "
      "minute per method, beside the tick's own)\n",
      calls.latencies_ms.size(), calls.Rate(), calls.errors, rows);
}

// `orders` orders of `lines` lines sent at once, each from an address of its own when
// `addresses` is true (else all from one), and SIGTERM `after` later: how each caller was answered,
// the orders written and answered as created, the error rows the stop left (refused as a busy
// database, or for the stop) and how long the program took to end.
void SigtermAmongOrders(const tarv::bench::ServiceFolder& folder, const fs::path& program,
                        int orders, int lines, bool addresses, std::chrono::milliseconds after) {
  std::printf("0. SIGTERM %.0f s into %d orders of %d lines from %s\n", after.count() / 1000.0,
              orders, lines, addresses ? "as many addresses" : "one address");
  const int port = tarv::fixture::FreeLoopbackPort();
  { std::ofstream(folder.path() / "puerto.txt", std::ios::trunc) << port; }
  const std::string tag = "OC-SIGTERM-" + std::to_string(lines) + "-";
  const std::string last_row_before =
      CompanyValue(folder, "SELECT COALESCE(MAX(LOG_ID), 0) AS V FROM QXTARV_LOGS");
  Service service(program, port);
  Outcomes outcomes;
  std::atomic<int> replied_created{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < orders; ++i) {
    callers.emplace_back([&, i] {
      const std::string source = addresses ? "127.0.1." + std::to_string(1 + i) : "127.0.0.5";
      const auto reply = PostOrder(port, OrderBody(tag + std::to_string(i), lines), source);
      if (!reply) return outcomes.Count("no reply");
      if (reply->status != 200)
        return outcomes.Count(std::to_string(reply->status) + " " + reply->body);
      if (reply->body.find("Red saturada") != std::string::npos)
        return outcomes.Count("answered Red saturada");
      if (reply->body.find("<Error>") != std::string::npos)
        return outcomes.Count("answered with another error");
      ++replied_created;
      outcomes.Count("created");
    });
  }
  std::this_thread::sleep_for(after);
  const double ended_after = service.Terminate();
  for (std::thread& caller : callers) caller.join();
  const std::string since = " FROM QXTARV_LOGS WHERE LOG_ID > " + last_row_before;
  std::printf(
      "  the program ended %.1f s after SIGTERM; replies: %s; orders written %s, of them answered "
      "as created %d (bar: every order written is answered as created, none refused as busy)\n"
      "  error rows: %s as a deadlock, %s for the stop, %s in all\n",
      ended_after, outcomes.Text().c_str(),
      CompanyValue(
          folder,
          "SELECT COUNT(*) AS V FROM QXTARV_PEDIDOS WHERE ORDEN_COMPRA STARTING WITH '" + tag + "'")
          .c_str(),
      replied_created.load(),
      CompanyValue(folder, "SELECT COUNT(*) AS V" + since + " AND ERROR CONTAINING 'Deadlock'")
          .c_str(),
      CompanyValue(folder, "SELECT COUNT(*) AS V" + since + " AND ERROR CONTAINING 'deteniendo'")
          .c_str(),
      CompanyValue(folder, "SELECT COUNT(*) AS V" + since).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phases = argc > 1 ? argv[1] : "1234567890";
  const fs::path program = argc > 2 ? fs::path(argv[2]) : fs::path(TARV_PROGRAM);
  // The idle connections of phase 3 are descriptors of this process too.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);

  tarv::bench::ServiceFolder folder(program);
  const auto wants = [&](char phase) { return phases.find(phase) != std::string::npos; };
  tarv::bench::PrintLoad("at start");
  {
    Service service(folder.program(), folder.port());
    if (service.pid() == 0 || !service.Alive()) {
      std::fprintf(stderr, "hostile_callers_bench: APITarvQorin did not start\n");
      return 1;
    }
    std::printf("APITarvQorin (%s) idle: VmRSS %.0f MB\n", program.c_str(),
                service.RssKb() / kMegabyte);
    const std::pair<char, std::function<void()>> in_order[] = {
        {'1', [&] { ManyValuedJson(service); }},
        {'2', [&] { StalledBodies(service); }},
        {'3', [&] { IdleConnections(service); }},
        {'4', [&] { AnnouncedBodies(service); }},
        {'5', [&] { LargeBodyRounds(service); }},
        {'6', [&] { StalledSmallBodies(service); }},
        {'7', [&] { PurchaseOrderCopies(service, folder); }},
        {'9', [&] { CompanyWithoutKey(service, folder); }},
    };
    for (const auto& [phase, run] : in_order) {
      if (!wants(phase)) continue;
      run();
      std::fflush(stdout);
    }
    std::printf("peak VmRSS over the run %.0f MB; the process lives: %s\n",
                tarv::bench::ProcessStatusKb(service.pid(), "VmHWM") / kMegabyte,
                service.Alive() ? "yes" : "NO");
  }
  if (wants('8')) SmallDisk(folder, program);
  std::fflush(stdout);
  if (wants('0')) {
    // As a platform sends them: each order from an address of its own, the stop soon after.
    SigtermAmongOrders(folder, folder.program(), 20, 150, true, 1s);
    // Large orders, more of them than the stop's grace lets finish.
    SigtermAmongOrders(folder, folder.program(), 20, 1500, false, 3s);
  }
  tarv::bench::PrintLoad("at the end");
  return 0;
}
