// The HTTP server under the REST layer. It listens on one port and reads every connection's
// requests without tying a thread to it (Boost.Beast over Boost.Asio, a few I/O threads): a client
// that is slow to send its header costs a socket and a buffer, never a worker. Each complete
// request goes to one handler on a pool of workers, as many as the requests that may be served at
// once; a request beyond that number is refused at once; requests that write may take only a part
// of those places, so that the others keep room of their own. A request's header has a deadline, a
// body both a deadline and a stall time, a client address may hold a bounded number of connections,
// a full server makes room by closing the connection that has sent nothing for the longest, and
// bodies are bounded, each, all together and per client address, by what they hold as their bytes
// come. A stopping server finishes the requests it serves and sends their replies.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/http_message.h"
#include "platform/status/status.h"

namespace tarv::http {

// The refusal text of a request beyond the limit (two blanks after the period).
inline constexpr const char* kTooManyRequests =
    "Maximum number of concurrent connections exceeded.  Please try again later";

// The refusal text of a request that arrives while the server stops.
inline constexpr const char* kStopping = "The server is stopping.  Please try again later";

class HttpServer {
 public:
  struct Options {
    std::string bind_address = "0.0.0.0";  // every local address
    int port = 0;                          // 0: any free port (see port())
    // Requests at work at the same time (each borrows a worker); the next one is answered 503.
    size_t max_concurrent_requests = 32;
    // Whether a request writes (by its verb and its raw path); none: no request does. Writing
    // requests take at most max_writing_requests of the places above, and at most max_writers of
    // them are admitted at once, counting those that wait for another request without a place
    // (see WaitingForAnotherRequest); beyond either bound they are answered 503.
    std::function<bool(std::string_view verb, std::string_view path)> writes = nullptr;
    size_t max_writing_requests = 24;
    size_t max_writers = 64;
    size_t max_body_bytes = 32u * 1024 * 1024;
    // The bodies of all requests held at once, being read or served, counted by what each holds
    // (its bytes received and room for the next read), and those of one client address; a body
    // whose next bytes find no room is answered 503 (kTooManyRequests) and its connection ends.
    // See BodyBudget for the part kept for bodies of up to 1/256 of it.
    size_t max_held_body_bytes = 256u * 1024 * 1024;
    size_t max_held_body_bytes_per_address = 64u * 1024 * 1024;
    size_t max_header_bytes = 16 * 1024;
    // From the moment a connection waits for a request (its opening, or the end of the previous
    // reply) to the end of that request's header; a connection that has not sent it by then is
    // closed. This is also how long an idle kept-alive connection stays open.
    std::chrono::milliseconds header_deadline{20000};
    // From the end of the header to the end of the body.
    std::chrono::milliseconds body_deadline{120000};
    // The longest a body may send no byte; it is then cut.
    std::chrono::milliseconds body_stall{15000};
    // For the whole of a reply to be taken by the client.
    std::chrono::milliseconds write_deadline{60000};
    // Open connections from one client address, and in all. A connection beyond its address's
    // bound is closed as soon as it is accepted; one beyond the total closes the connection that
    // has waited the longest without a byte from its client (for a request's header or body), or
    // is closed itself when no connection waits.
    // The total is lowered to what the process's limit of open files allows.
    size_t max_connections_per_address = 128;
    size_t max_connections = 4096;
    // Threads that move bytes; they never run a handler.
    size_t io_threads = 2;
    // How long a stopping server lets the requests it serves finish and send their replies,
    // counted from BeginStop.
    std::chrono::milliseconds stop_grace{20000};
    // How long, after the grace, the server waits for what its end sets going: the refusals
    // reaching their callers, the refused requests leaving their work (see StopGrace), and the
    // requests that had begun to finish completing and sending their replies.
    std::chrono::milliseconds stop_wind_down{2000};
  };
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // Raises the process's limit of open files towards what max_connections needs, when the hard
  // limit allows.
  HttpServer(Options options, Handler handler);
  ~HttpServer();  // stops the server
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; the server then serves on its own threads until Stop. When the port cannot
  // be listened on, a failure (kind kFailed) whose message is the system's reason.
  Status Listen();

  // Stops taking requests and returns at once: no connection is accepted any more, connections
  // waiting for a request close, and every request whose header or body arrives from now on is
  // answered 503 (kStopping) with the connection's end before anything is done. Requests being
  // served finish, and their replies go out, each ending its connection. Thread safe; idempotent.
  void BeginStop();

  // BeginStop, then waits until every connection has ended or Options::stop_grace has passed since
  // BeginStop. Then the grace ends (StopGrace): a request still at work that has begun to finish
  // (ServedRequest::BeginFinishing) completes and is answered; every other one is answered 503
  // (kStopping) at once, its own reply dropped when it comes, and may make nothing permanent; the
  // server waits up to Options::stop_wind_down for them to end. True when no request was at work
  // any more: the threads are joined. False when some still were: they are left to run on, so that
  // a stopping program need not wait for them; it should then end at once without destroying the
  // server (std::_Exit), which ends their database work unfinished. The destructor waits for them.
  // Idempotent.
  bool Stop();

  // The port listened on (after a successful Listen).
  int port() const;

  // The connections open right now.
  size_t open_connections() const;

  // The bound of open connections in all: Options::max_connections, or what the process's limit
  // of open files leaves room for.
  size_t max_connections() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarv::http
