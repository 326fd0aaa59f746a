// What APITarvQorin holds against callers that send too much or too little, on loopback, each
// figure printed beside its bar. The program runs from a scratch folder beside a test company;
// three phases, each bounded in count and time:
//   1. many-valued JSON: 32 requests at once of a 31 MB body {"_parameters":[[],[],...]} without
//      the key, twice; the resident memory at its peak and ten seconds after each round;
//   2. bodies that never end: 200 connections (50 from each of four addresses) each sending a
//      31 MB body all but its last byte, held for 5 s;
//   3. idle connections: 10,000 from 100 addresses (127.0.0.10 to 127.0.0.109) that send nothing,
//      each opened again as soon as the server closes it, for 30 s.
// Throughout, a caller from 127.0.0.200 makes a normal call (REST_GET_CONSULTAR_VERSION with the
// key) on a new connection every 100 ms; the slowest answer of each phase is printed. The
// service's resident memory (VmRSS) is sampled every 20 ms.
//
//   hostile_callers_bench [phases, default 123]
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD, and a hard limit of open files of at
// least 11,000 (the bench raises its soft limit).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/rest/bench_support.h"
#include "bench/support/measures.h"
#include "tests/platform/http/raw_http_client.h"

extern char** environ;

namespace {

using tarv::bench::Clock;
using tarv::http::testing::RawConnection;
using namespace std::chrono_literals;

constexpr size_t kBodyBytes = 31u * 1024 * 1024;
constexpr double kMegabyte = 1024.0;  // in kB

// The service program running from the bench's folder; stopped with the object.
class Service {
 public:
  explicit Service(const tarv::bench::ServiceFolder& folder) : port_(folder.port()) {
    const std::string program = folder.program().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    unsetenv("NOTIFY_SOCKET");
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~Service() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  bool Alive() const { return pid_ != 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  long RssKb() const { return tarv::bench::ProcessStatusKb(pid_, "VmRSS"); }
  long OpenDescriptors() const {
    std::error_code error;
    long count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", error), end;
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

// The normal caller: a call on a new connection from 127.0.0.200 every 100 ms.
class NormalCaller {
 public:
  explicit NormalCaller(int port)
      : caller_(100ms, [this, port] {
          const auto start = Clock::now();
          const std::string body = std::string("{\"_parameters\":[\"") + tarv::bench::kKey + "\"]}";
          RawConnection connection(port, "127.0.0.200");
          const bool sent = connection.Send(
              "POST /qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
          const auto reply = sent ? connection.ReadReply(5s) : std::nullopt;
          const double ms = tarv::bench::SecondsSince(start) * 1000;
          std::lock_guard<std::mutex> lock(mutex_);
          ++calls_;
          if (!reply || reply->status != 200 || !reply->body.starts_with("<Version>")) ++failed_;
          slowest_ms_ = std::max(slowest_ms_, ms);
          if (ms > 1000) ++over_a_second_;
        }) {}

  void Print() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::printf("  normal calls meanwhile: %d, slowest %.0f ms, %d over 1 s, %d failed (bar: all answered "
                "within 1 s)\n",
                calls_, slowest_ms_, over_a_second_, failed_);
  }

 private:
  std::mutex mutex_;
  int calls_ = 0;
  int failed_ = 0;
  int over_a_second_ = 0;
  double slowest_ms_ = 0;
  Every caller_;  // last: stops before the counts go
};

// A request header for `length` bytes of JSON.
std::string HeaderFor(size_t length) {
  return "POST /qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION HTTP/1.1\r\nHost: 127.0.0.1\r\n"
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
    for (const auto& [outcome, count] : counts_) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + outcome;
    return text;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
};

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
      std::vector<std::thread> callers;
      for (int i = 0; i < 32; ++i) {
        callers.emplace_back([&] {
          RawConnection connection(service.port(), "127.0.0.2");
          const bool sent = connection.Send(request);
          const auto reply = connection.ReadReply(60s);
          outcomes.Count(reply ? std::to_string(reply->status) : sent ? "no reply" : "closed while sending");
        });
      }
      for (std::thread& caller : callers) caller.join();
      std::this_thread::sleep_for(10s);
      peak = rss.kb();
      std::printf("  round %d: %s\n", round, outcomes.Text().c_str());
      normal.Print();
    }
    std::printf("  peak VmRSS %.0f MB (bar: under 1536 MB); VmRSS 10 s later %.0f MB (bar: under 150 MB); "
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
        if (auto reply = connection.ReadReply(100ms)) return outcomes.Count(std::to_string(reply->status));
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
  std::printf("  peak VmRSS %.0f MB (bar: under 1024 MB); the process lives: %s\n", peak / kMegabyte,
              service.Alive() ? "yes" : "NO");
}

// Connections that send nothing, from `addresses` addresses, each opened again when it ends.
class IdleFlood {
 public:
  IdleFlood(int port, int connections, int addresses) : port_(port), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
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
        if (!(events[i].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) && recv(fd, &byte, 1, MSG_PEEK) != 0) continue;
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
  std::printf("  connections renewed: %ld; the service's open descriptors at the end: %ld\n", renewed, descriptors);
  std::printf("  peak VmRSS %.0f MB; the process lives: %s\n", peak / kMegabyte, service.Alive() ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phases = argc > 1 ? argv[1] : "123";
  // The idle connections of phase 3 are descriptors of this process too.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);

  tarv::bench::ServiceFolder folder(TARV_PROGRAM);
  Service service(folder);
  if (service.pid() == 0) {
    std::fprintf(stderr, "hostile_callers_bench: APITarvQorin did not start\n");
    return 1;
  }
  httplib::Client probe("127.0.0.1", folder.port());
  for (int i = 0; i < 200 && !probe.Get("/"); ++i) std::this_thread::sleep_for(50ms);
  tarv::bench::PrintLoad("at start");
  std::printf("APITarvQorin idle: VmRSS %.0f MB\n", service.RssKb() / kMegabyte);
  std::fflush(stdout);
  if (phases.find('1') != std::string::npos) ManyValuedJson(service);
  std::fflush(stdout);
  if (phases.find('2') != std::string::npos) StalledBodies(service);
  std::fflush(stdout);
  if (phases.find('3') != std::string::npos) IdleConnections(service);
  std::printf("peak VmRSS over the run %.0f MB; the process lives: %s\n",
              tarv::bench::ProcessStatusKb(service.pid(), "VmHWM") / kMegabyte, service.Alive() ? "yes" : "NO");
  tarv::bench::PrintLoad("at the end");
  return 0;
}
