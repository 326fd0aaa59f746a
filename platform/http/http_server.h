// The HTTP server under the REST layer (cpp-httplib): it listens on one port, serves every
// connection on a worker thread, admits at most a fixed number of requests at once and refuses
// oversized bodies before reading them. Every admitted request goes to one handler.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/http/http_message.h"
#include "platform/http/request_gate.h"

namespace httplib {
class Server;
}

namespace tarv::http {

// The refusal text of a request beyond the limit (two blanks after the period).
inline constexpr const char* kTooManyRequests =
    "Maximum number of concurrent connections exceeded.  Please try again later";

class HttpServer {
 public:
  struct Options {
    std::string bind_address = "0.0.0.0";  // every local address
    int port = 0;  // 0: any free port (see port())
    size_t max_concurrent_requests = 32;
    size_t max_body_bytes = 32u * 1024 * 1024;
    // Twice the request limit, so that a request beyond the limit finds a thread to be refused
    // on even while kept-alive connections hold threads.
    size_t worker_threads = 64;
  };
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpServer(Options options, Handler handler);
  ~HttpServer();  // stops the server
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; the server then serves on its own threads until Stop. Returns false with
  // `reason` set when the port cannot be listened on.
  bool Listen(std::string* reason);

  // Stops accepting, finishes the requests in progress and joins the threads. Idempotent.
  void Stop();

  // The port listened on (after a successful Listen).
  int port() const { return options_.port; }

 private:
  void Serve(const HttpRequest& request, HttpResponse* response);

  Options options_;
  Handler handler_;
  RequestGate gate_;
  std::unique_ptr<httplib::Server> server_;
  int listening_socket_ = -1;
  std::thread listener_;
  std::atomic<bool> listener_done_{false};
};

}  // namespace tarv::http
