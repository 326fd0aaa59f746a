// One accepted connection of HttpServer: it reads the client's requests one after the other, hands
// each complete one to the server's workers and writes the replies, until the client leaves, a
// deadline passes or a request is refused with the connection's end. Internal to HttpServer.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/http/body_budget.h"
#include "platform/http/connection_limits.h"
#include "platform/http/http_server.h"
#include "platform/http/request_gate.h"

namespace tarv::http {

class HttpConnection;

// The connections open right now, so that a stopping server can close them, and which of them
// wait for the client's bytes (a request's header or body), the one that has sent none for the
// longest first, so that a full server can close one to make room. Thread safe.
class OpenConnections {
 public:
  void Add(const std::shared_ptr<HttpConnection>& connection);
  void Remove(const HttpConnection* connection);
  // For a server whose stop grace has ended: every connection whose request is still at work and
  // has not begun to finish answers it 503 (kStopping) and closes; one whose request finishes
  // goes on to its reply; every other one closes (HttpConnection::EndForStop).
  void EndAllForStop();
  // Asks every connection that waits for the client's bytes to stop (HttpConnection::StopWaiting).
  void StopWaiting();
  bool empty() const;

  // `connection` waits for the client's bytes from now on, or got some: it goes last in line for
  // eviction. False when it was evicted meanwhile.
  bool MarkProgress(const HttpConnection* connection);
  // `connection` has its request whole and serves it; false when it was evicted meanwhile.
  bool MarkBusy(const HttpConnection* connection);
  // Takes the connection that has waited the longest without a byte out of the waiting ones and
  // returns it; none when no connection waits. The caller evicts it.
  std::shared_ptr<HttpConnection> TakeLeastProgressing();

 private:
  enum class State { kBusy, kWaiting, kEvicted };
  struct Entry {
    std::weak_ptr<HttpConnection> connection;
    State state = State::kBusy;
    std::list<const HttpConnection*>::iterator in_waiting;  // when waiting
  };

  mutable std::mutex mutex_;
  std::unordered_map<const HttpConnection*, Entry> connections_;
  std::list<const HttpConnection*> waiting_;  // the longest without a byte first
};

// What all connections of one server share; it outlives them.
struct ConnectionContext {
  const HttpServer::Options& options;
  const HttpServer::Handler& handler;
  RequestGate& gate;
  boost::asio::thread_pool& workers;
  ConnectionLimits& limits;
  OpenConnections& open;
  BodyBudget& bodies;
  // Set once the server stops taking requests (HttpServer::BeginStop).
  const std::atomic<bool>& stopping;
  // Ended when the stop's grace ends (HttpServer::Stop).
  StopGrace& stop_grace;
  // Requests handed to the workers and not yet ended.
  std::atomic<size_t>& in_hand;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // `socket` is counted in context.limits under `address`; the connection counts it off when it
  // ends.
  HttpConnection(boost::asio::ip::tcp::socket socket, std::string address,
                 ConnectionContext& context);
  ~HttpConnection();

  // Starts reading the first request.
  void Start();

  // Closes the connection from any thread; a request being served finishes, its reply is dropped.
  void Close();

  // Closes the connection to make room for a new one (see OpenConnections::TakeLeastProgressing):
  // its place in the server's bounds is free at once.
  void Evict();

  // For a stopping server, from any thread: a connection waiting for a request's header closes; one
  // reading a request's body answers it 503 (kStopping) and closes.
  void StopWaiting();

  // For a server whose stop grace has ended, from any thread: a request still at work that has
  // not begun to finish is answered 503 (kStopping) at once, its own reply dropped when it comes;
  // one that finishes is left to send its reply; any other connection closes.
  void EndForStop();

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  // Shuts the socket down and closes it; on the connection's strand.
  void CloseNow();
  void ReadHeader();
  void OnHeader(boost::beast::error_code error);
  // Grows the body's share of the server's body budget to what it holds and what the next read may
  // add. False when the budget has no room.
  bool TakeBodyShare();
  // Reads the body a step at a time: each step must bring a byte within the stall time, all of
  // them within the body deadline.
  void ReadBody();
  void OnBody(boost::beast::error_code error);
  // Counts the connection off the server's bounds, once.
  void ReleasePlace();
  // Answers a request the reading refused (`error`), or ends the connection quietly when the
  // client left or missed a deadline.
  void Refuse(boost::beast::error_code error);
  void Serve();
  // The request is refused for the server's stop, before anything is done.
  void RefuseForStop();
  void Reply(HttpResponse reply, bool close);
  void OnWritten(boost::beast::error_code error, bool close);
  // Stops sending, reads what the client still sends for a moment so that the reply is not lost
  // to a reset, and closes.
  void LingerAndClose();
  // Reads and drops what the client sends, `drained` bytes so far, until it stops or sends too
  // much.
  void Drain(size_t drained);

  ConnectionContext& context_;
  const std::string address_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  BodyBudget::Share body_share_;
  std::atomic<bool> place_released_{false};
  // Set for good once the request served has begun to finish (ServedRequest::BeginFinishing).
  std::atomic<bool> finishing_{false};
  boost::beast::http::response<boost::beast::http::string_body> response_;
  // What the connection does; changed on its strand only.
  enum class Phase { kReadingHeader, kReadingBody, kServing, kReplying };
  Phase phase_ = Phase::kReadingHeader;
  // The end of the body deadline, set when the header has been read.
  std::chrono::steady_clock::time_point body_deadline_;
  bool head_ = false;
  bool keep_alive_ = true;
};

}  // namespace tarv::http
