#include "platform/http/http_server.h"

#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http/body_budget.h"
#include "platform/http/connection_limits.h"
#include "platform/http/http_connection.h"
#include "platform/http/request_gate.h"

namespace tarv::http {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// After a failed accept (out of file descriptors, mostly) the next one waits this long, so that the
// loop does not spin while nothing can be accepted.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
// How long a stopping server waits for the connections it closed to wind down.
constexpr auto kCloseGrace = std::chrono::seconds(2);
// Descriptors beside the connections: files, database connections, the platform client.
constexpr rlim_t kOtherDescriptors = 512;

// Each connection is a file descriptor; the usual soft limit (1024) is below what the connection
// bounds allow. Raises the process's limit towards what `connections` need, as far as the hard
// limit allows, and returns the connections that fit in it beside the other descriptors: a server
// out of descriptors could accept nobody, not even by closing an idle connection.
size_t FitConnectionsToOpenFileLimit(size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return connections;
  const rlim_t wanted = static_cast<rlim_t>(connections) + kOtherDescriptors;
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return connections;
  const rlim_t room = limit.rlim_cur > 2 * kOtherDescriptors ? limit.rlim_cur - kOtherDescriptors
                                                             : limit.rlim_cur / 2;
  return std::min(connections, static_cast<size_t>(room));
}

}  // namespace

class HttpServer::Impl {
 public:
  Impl(Options options, Handler handler)
      : options_(std::move(options)),
        handler_(std::move(handler)),
        gate_({options_.max_concurrent_requests, options_.max_writing_requests,
               options_.max_writers}),
        limits_(FitConnectionsToOpenFileLimit(options_.max_connections),
                options_.max_connections_per_address),
        bodies_(options_.max_held_body_bytes, options_.max_held_body_bytes_per_address),
        // A thread for each request at work, and for each writing request waiting without a place.
        workers_(options_.max_concurrent_requests + (options_.writes ? options_.max_writers : 0)),
        context_{options_, handler_, gate_,     workers_,    limits_,
                 open_,    bodies_,  stopping_, stop_grace_, in_hand_},
        work_(io_.get_executor()),
        acceptor_(net::make_strand(io_)),
        retry_(acceptor_.get_executor()) {}

  ~Impl() {
    Stop();
    Finish();
  }

  Status Listen() {
    boost::system::error_code error;
    const net::ip::address address = net::ip::make_address(options_.bind_address, error);
    if (error) return Status::Failed(error.message());
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    // SO_REUSEADDR only: a port in use must fail to bind rather than be shared with another server.
    if (acceptor_.open(endpoint.protocol(), error) ||
        acceptor_.set_option(tcp::acceptor::reuse_address(true), error) ||
        acceptor_.bind(endpoint, error) ||
        acceptor_.listen(net::socket_base::max_listen_connections, error)) {
      const Status failure = Status::Failed(error.message());
      acceptor_.close(error);
      return failure;
    }
    port_ = acceptor_.local_endpoint().port();
    Accept();
    for (size_t i = 0; i < options_.io_threads; ++i)
      io_threads_.emplace_back([this] { io_.run(); });
    return Status::OK();
  }

  void BeginStop() {
    std::lock_guard<std::mutex> lock(stop_mutex_);
    if (stopping_.load()) return;
    stop_begun_ = std::chrono::steady_clock::now();
    stopping_.store(true);
    if (io_threads_.empty()) return;
    std::promise<void> closed;
    net::post(acceptor_.get_executor(), [this, &closed] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      retry_.cancel();
      closed.set_value();
    });
    closed.get_future().wait();
    open_.StopWaiting();
  }

  bool Stop() {
    BeginStop();
    if (!stopped_) {
      stopped_ = true;
      if (!io_threads_.empty()) {
        WaitForConnectionsToEnd(stop_begun_ + options_.stop_grace);
        // From here on no request begins to finish; those that did are answered, the others are
        // refused at once and leave nothing written.
        stop_grace_.End();
        open_.EndAllForStop();
        WaitForRequestsToEnd(std::chrono::steady_clock::now() + options_.stop_wind_down);
      }
    }
    if (in_hand_.load() > 0) return false;
    Finish();
    return true;
  }

  int port() const { return port_; }
  size_t open_connections() const { return limits_.open(); }
  size_t max_connections() const { return limits_.max_total(); }

 private:
  // Waits for the requests in hand to end, then ends the connections' threads. Idempotent.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    workers_.join();
    if (io_threads_.empty()) return;
    WaitForConnectionsToEnd(std::chrono::steady_clock::now() + kCloseGrace);
    work_.reset();
    io_.stop();
    for (std::thread& thread : io_threads_) thread.join();
  }

  void WaitForConnectionsToEnd(std::chrono::steady_clock::time_point deadline) const {
    while (!open_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits until no request is in hand and every connection has ended, or `deadline`.
  void WaitForRequestsToEnd(std::chrono::steady_clock::time_point deadline) const {
    while ((in_hand_.load() > 0 || !open_.empty()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void Accept() {
    acceptor_.async_accept(net::make_strand(io_),
                           [this](boost::system::error_code error, tcp::socket socket) {
                             if (error == net::error::operation_aborted || !acceptor_.is_open())
                               return;
                             if (error) {
                               retry_.expires_after(kAcceptRetry);
                               retry_.async_wait([this](boost::system::error_code wait_error) {
                                 if (!wait_error) Accept();
                               });
                               return;
                             }
                             Admit(std::move(socket));
                             Accept();
                           });
  }

  // Serves `socket` unless its address already holds as many connections as allowed, or the
  // server does and none of them waits for its client; such a connection is closed at once. A full
  // server closes the connection that has sent nothing for the longest to make room: connections
  // that send nothing or next to nothing, however many, never keep a caller out.
  void Admit(tcp::socket socket) {
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) return;
    std::string address = peer.address().to_string();
    ConnectionLimits::Admission admission = limits_.TryOpen(address);
    if (admission == ConnectionLimits::Admission::kServerFull) {
      const std::shared_ptr<HttpConnection> least = open_.TakeLeastProgressing();
      if (!least) return;
      least->Evict();
      admission = limits_.TryOpen(address);
    }
    if (admission != ConnectionLimits::Admission::kOpened) return;
    socket.set_option(tcp::no_delay(true), error);
    std::make_shared<HttpConnection>(std::move(socket), std::move(address), context_)->Start();
  }

  const Options options_;
  const Handler handler_;
  RequestGate gate_;
  ConnectionLimits limits_;
  OpenConnections open_;
  BodyBudget bodies_;
  std::atomic<bool> stopping_{false};
  StopGrace stop_grace_;
  std::atomic<size_t> in_hand_{0};
  net::thread_pool workers_;
  ConnectionContext context_;
  // Declared after what the connections use: destroying the context destroys the connections
  // still queued in it.
  net::io_context io_;
  // Keeps the I/O threads running while no operation is pending, so that a connection closed by
  // Stop still gets to wind down.
  net::executor_work_guard<net::io_context::executor_type> work_;
  tcp::acceptor acceptor_;
  net::steady_timer retry_;
  std::vector<std::thread> io_threads_;
  int port_ = 0;
  std::mutex stop_mutex_;
  std::chrono::steady_clock::time_point stop_begun_;
  bool stopped_ = false;
  bool finished_ = false;
};

HttpServer::HttpServer(Options options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpServer::~HttpServer() = default;

Status HttpServer::Listen() { return impl_->Listen(); }

void HttpServer::BeginStop() { impl_->BeginStop(); }

bool HttpServer::Stop() { return impl_->Stop(); }

int HttpServer::port() const { return impl_->port(); }

size_t HttpServer::open_connections() const { return impl_->open_connections(); }

size_t HttpServer::max_connections() const { return impl_->max_connections(); }

}  // namespace tarv::http
