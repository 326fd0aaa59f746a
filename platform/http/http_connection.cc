#include "platform/http/http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/http/freed_memory.h"
#include "platform/http/percent_decoding.h"

namespace tarv::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;

// Room to read into beside a header of the largest size.
constexpr size_t kReadRoom = 64 * 1024;
// How long a refused client may still send before its connection is closed under it.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 1024 * 1024;

constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// After a request whose body was at least this large, the memory it freed goes back to the system.
constexpr size_t kReturnMemoryAfter = 256 * 1024;

bool IsParseError(const beast::error_code& error) {
  return error.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
         error != bhttp::error::end_of_stream && error != bhttp::error::partial_message;
}

HttpResponse PlainReply(int status, const char* text) {
  return HttpResponse{status, "text/plain", text, {}};
}

// The path of a request target, without its query string.
std::string_view TargetPath(beast::string_view target) {
  const std::string_view whole(target.data(), target.size());
  return whole.substr(0, whole.find('?'));
}

// The request as the REST layer sees it: the raw target split at "?", the fields of the query
// string and then, for a form-encoded body, those of the body.
HttpRequest ToRequest(bhttp::request<bhttp::string_body>& in) {
  HttpRequest out;
  out.method = std::string(in.method_string());
  const std::string_view target(in.target().data(), in.target().size());
  const size_t query = target.find('?');
  out.path = std::string(target.substr(0, query));
  if (query != std::string_view::npos) out.fields = DecodeFormFields(target.substr(query + 1));
  out.content_type = std::string(in[bhttp::field::content_type]);
  if (out.content_type.starts_with("application/x-www-form-urlencoded")) {
    for (auto& field : DecodeFormFields(in.body())) out.fields.push_back(std::move(field));
  }
  out.pragma = std::string(in[bhttp::field::pragma]);
  out.body = std::move(in.body());
  return out;
}

}  // namespace

void OpenConnections::Add(const std::shared_ptr<HttpConnection>& connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  Entry entry;
  entry.connection = connection;
  connections_.emplace(connection.get(), std::move(entry));
}

void OpenConnections::Remove(const HttpConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = connections_.find(connection);
  if (found == connections_.end()) return;
  if (found->second.state == State::kWaiting) waiting_.erase(found->second.in_waiting);
  connections_.erase(found);
}

bool OpenConnections::MarkProgress(const HttpConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = connections_.find(connection);
  if (found == connections_.end() || found->second.state == State::kEvicted) return false;
  Entry& entry = found->second;
  if (entry.state == State::kWaiting) {
    waiting_.splice(waiting_.end(), waiting_, entry.in_waiting);
  } else {
    entry.state = State::kWaiting;
    entry.in_waiting = waiting_.insert(waiting_.end(), connection);
  }
  return true;
}

bool OpenConnections::MarkBusy(const HttpConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = connections_.find(connection);
  if (found == connections_.end() || found->second.state == State::kEvicted) return false;
  if (found->second.state == State::kWaiting) waiting_.erase(found->second.in_waiting);
  found->second.state = State::kBusy;
  return true;
}

std::shared_ptr<HttpConnection> OpenConnections::TakeLeastProgressing() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!waiting_.empty()) {
    Entry& entry = connections_.at(waiting_.front());
    waiting_.pop_front();
    entry.state = State::kEvicted;
    // One that is ending already frees its place by itself.
    if (auto connection = entry.connection.lock()) return connection;
  }
  return nullptr;
}

void OpenConnections::EndAllForStop() {
  std::vector<std::shared_ptr<HttpConnection>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, entry] : connections_) {
      if (auto connection = entry.connection.lock()) open.push_back(std::move(connection));
    }
  }
  for (auto& connection : open) connection->EndForStop();
}

void OpenConnections::StopWaiting() {
  std::vector<std::shared_ptr<HttpConnection>> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const HttpConnection* key : waiting_) {
      if (auto connection = connections_.at(key).connection.lock())
        waiting.push_back(std::move(connection));
    }
  }
  for (auto& connection : waiting) connection->StopWaiting();
}

bool OpenConnections::empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_.empty();
}

HttpConnection::HttpConnection(net::ip::tcp::socket socket, std::string address,
                               ConnectionContext& context)
    : context_(context),
      address_(std::move(address)),
      stream_(std::move(socket)),
      buffer_(context.options.max_header_bytes + kReadRoom),
      body_share_(context.bodies, address_) {}

HttpConnection::~HttpConnection() {
  context_.open.Remove(this);
  ReleasePlace();
}

void HttpConnection::ReleasePlace() {
  if (!place_released_.exchange(true)) context_.limits.Close(address_);
}

void HttpConnection::Start() {
  context_.open.Add(shared_from_this());
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
}

void HttpConnection::CloseNow() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

void HttpConnection::Close() {
  net::post(stream_.get_executor(), [self = shared_from_this()] { self->CloseNow(); });
}

void HttpConnection::Evict() {
  ReleasePlace();
  Close();
}

void HttpConnection::StopWaiting() {
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    // The read under way ends at once; its handler sees the stop.
    if (self->phase_ == Phase::kReadingHeader || self->phase_ == Phase::kReadingBody)
      self->stream_.cancel();
  });
}

void HttpConnection::EndForStop() {
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    if (self->phase_ == Phase::kServing) {
      if (self->finishing_.load()) return;  // its reply goes out when it comes
      return self->RefuseForStop();
    }
    self->CloseNow();
  });
}

void HttpConnection::ReadHeader() {
  if (context_.stopping.load()) return stream_.close();
  phase_ = Phase::kReadingHeader;
  context_.open.MarkProgress(this);
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(context_.options.max_header_bytes));
  parser_->body_limit(context_.options.max_body_bytes);
  head_ = false;
  stream_.expires_after(context_.options.header_deadline);
  bhttp::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, size_t) { self->OnHeader(error); });
}

void HttpConnection::OnHeader(beast::error_code error) {
  // An evicted connection serves nothing more, not even a request whose header came just now: its
  // closing is on the way.
  if (!context_.open.MarkProgress(this)) return;
  if (error) return Refuse(error);
  if (context_.stopping.load()) return RefuseForStop();
  const auto& request = parser_->get();
  // A body framed both ways could be read one way here and another way by a proxy in front, and
  // the rest of it served as a request of its own: such a request is refused and the connection
  // ends. So does a transfer coding other than chunked, whose length cannot be known.
  const bool has_transfer_encoding = request.count(bhttp::field::transfer_encoding) > 0;
  if (has_transfer_encoding &&
      (request.count(bhttp::field::content_length) > 0 || !parser_->chunked())) {
    return Reply(PlainReply(400, "Bad Request"), true);
  }
  head_ = request.method() == bhttp::verb::head;
  keep_alive_ = request.keep_alive();
  if (parser_->is_done()) return Serve();
  body_deadline_ = std::chrono::steady_clock::now() + context_.options.body_deadline;
  // A body that finds no room in the budget for its first bytes is refused before any is read.
  if (!TakeBodyShare()) {
    return Reply(HttpResponse{503, kLatin1Html, kTooManyRequests, {}}, true);
  }
  // HTTP/1.0 has no interim replies: its clients would read "100 Continue" as the reply.
  if (request.version() >= 11 && beast::iequals(request[bhttp::field::expect], "100-continue")) {
    stream_.expires_after(context_.options.write_deadline);
    net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                     [self = shared_from_this()](beast::error_code write_error, size_t) {
                       if (write_error) return self->Refuse(write_error);
                       self->ReadBody();
                     });
    return;
  }
  ReadBody();
}

bool HttpConnection::TakeBodyShare() {
  // What the next read may add: at most what the buffer takes, and for a body of known length no
  // more than what is left of it.
  size_t next_read = buffer_.max_size();
  if (const auto remaining = parser_->content_length_remaining()) {
    next_read = std::min(next_read, static_cast<size_t>(*remaining));
  }
  const size_t needed = parser_->get().body().size() + next_read;
  return needed <= body_share_.bytes() || body_share_.Resize(needed);
}

void HttpConnection::ReadBody() {
  phase_ = Phase::kReadingBody;
  if (!TakeBodyShare()) return Reply(HttpResponse{503, kLatin1Html, kTooManyRequests, {}}, true);
  stream_.expires_at(
      std::min(body_deadline_, std::chrono::steady_clock::now() + context_.options.body_stall));
  bhttp::async_read_some(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, size_t) {
                           if (!self->context_.open.MarkProgress(self.get())) return;  // evicted
                           if (error || self->parser_->is_done()) return self->OnBody(error);
                           self->ReadBody();
                         });
}

void HttpConnection::OnBody(beast::error_code error) {
  if (context_.stopping.load() && (!error || error == net::error::operation_aborted))
    return RefuseForStop();
  if (error) return Refuse(error);
  Serve();
}

void HttpConnection::Refuse(beast::error_code error) {
  if (error == bhttp::error::body_limit) {
    return Reply(PlainReply(413, "Payload Too Large"), true);
  }
  if (error == bhttp::error::header_limit) {
    return Reply(PlainReply(431, "Request Header Fields Too Large"), true);
  }
  if (IsParseError(error)) return Reply(PlainReply(400, "Bad Request"), true);
  // The client left, let a deadline pass or stalled its body, or the server stops while it waited
  // for a request: nothing to answer.
  stream_.close();
}

void HttpConnection::RefuseForStop() { Reply(HttpResponse{503, kLatin1Html, kStopping, {}}, true); }

void HttpConnection::Serve() {
  stream_.expires_never();
  if (!context_.open.MarkBusy(this)) return;  // evicted: its closing is on the way
  if (context_.stopping.load()) return RefuseForStop();
  phase_ = Phase::kServing;
  const auto& request = parser_->get();
  const RequestGate::Kind kind =
      context_.options.writes &&
              context_.options.writes(
                  std::string_view(request.method_string().data(), request.method_string().size()),
                  TargetPath(request.target()))
          ? RequestGate::Kind::kWrites
          : RequestGate::Kind::kReads;
  if (!context_.gate.Admit(kind)) {
    return Reply(HttpResponse{503, kLatin1Html, kTooManyRequests, {}}, !keep_alive_);
  }
  // The body goes to the worker with its share of the budget, which it gives back once the body
  // is freed.
  finishing_.store(false);  // a kept connection's earlier request finished, not this one
  ++context_.in_hand;
  net::post(context_.workers, [self = shared_from_this(), request = ToRequest(parser_->get()),
                               share = std::move(body_share_), kind]() mutable {
    HttpResponse reply;
    self->context_.gate.Enter(kind);
    if (self->context_.stop_grace.ended()) {
      // Admitted, but it found no place before the stop's grace ended: refused, nothing done.
      reply = HttpResponse{503, kLatin1Html, kStopping, {}};
    } else {
      ServedRequest served(self->context_.gate, kind, self->context_.stop_grace, self->finishing_);
      try {
        reply = self->context_.handler(request);
      } catch (...) {
        // The handlers answer their own failures; this only keeps a fault from taking the worker.
        reply = HttpResponse{500, kLatin1Html, "Internal server error", {}};
      }
    }
    self->context_.gate.Leave(kind);
    const bool large = request.body.size() >= kReturnMemoryAfter;
    request = {};
    share.Release();
    if (large) ReturnFreedMemory();
    --self->context_.in_hand;
    net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
      // Answered already when the stop grace ended before the request did.
      if (self->phase_ != Phase::kServing) return;
      // A stopping server answers the requests it served and ends their connections.
      self->Reply(std::move(reply), !self->keep_alive_ || self->context_.stopping.load());
    });
  });
}

void HttpConnection::Reply(HttpResponse reply, bool close) {
  phase_ = Phase::kReplying;
  // What is left of the request (a body refused or never served) is let go before the reply.
  parser_.reset();
  body_share_.Release();
  if (!stream_.socket().is_open()) return;  // closed while the request was served
  response_ = {};
  response_.version(11);
  response_.result(static_cast<unsigned>(reply.status));
  if (!reply.content_type.empty()) response_.set(bhttp::field::content_type, reply.content_type);
  for (const auto& [name, value] : reply.headers) response_.insert(name, value);
  // A reply to HEAD says how long the body would be and sends none.
  response_.content_length(reply.body.size());
  if (!head_) response_.body() = std::move(reply.body);
  response_.keep_alive(!close);
  stream_.expires_after(context_.options.write_deadline);
  bhttp::async_write(stream_, response_,
                     [self = shared_from_this(), close](beast::error_code error, size_t) {
                       self->OnWritten(error, close);
                     });
}

void HttpConnection::OnWritten(beast::error_code error, bool close) {
  if (error) return stream_.close();
  if (close) return LingerAndClose();
  ReadHeader();
}

void HttpConnection::LingerAndClose() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerTime);
  Drain(0);
}

void HttpConnection::Drain(size_t drained) {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(kReadRoom), [self = shared_from_this(), drained](
                                                          beast::error_code error, size_t bytes) {
    if (error || drained + bytes >= kLingerBytes) return self->stream_.close();
    self->Drain(drained + bytes);
  });
}

}  // namespace tarv::http
