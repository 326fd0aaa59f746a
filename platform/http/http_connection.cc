#include "platform/http/http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <exception>
#include <utility>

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

bool IsParseError(const beast::error_code& error) {
  return error.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
         error != bhttp::error::end_of_stream && error != bhttp::error::partial_message;
}

HttpResponse PlainReply(int status, const char* text) {
  return HttpResponse{status, "text/plain", text, {}};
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
  connections_.emplace(connection.get(), connection);
}

void OpenConnections::Remove(const HttpConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.erase(connection);
}

void OpenConnections::CloseAll() {
  std::vector<std::shared_ptr<HttpConnection>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, weak] : connections_) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  for (auto& connection : open) connection->Close();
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
      buffer_(context.options.max_header_bytes + kReadRoom) {}

HttpConnection::~HttpConnection() {
  context_.open.Remove(this);
  context_.limits.Close(address_);
}

void HttpConnection::Start() {
  context_.open.Add(shared_from_this());
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
}

void HttpConnection::Close() {
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    beast::error_code ignored;
    self->stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    self->stream_.close();
  });
}

void HttpConnection::ReadHeader() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(context_.options.max_header_bytes));
  parser_->body_limit(context_.options.max_body_bytes);
  head_ = false;
  stream_.expires_after(context_.options.header_deadline);
  bhttp::async_read_header(stream_, buffer_, *parser_,
                           [self = shared_from_this()](beast::error_code error, size_t) {
                             self->OnHeader(error);
                           });
}

void HttpConnection::OnHeader(beast::error_code error) {
  if (error) return Refuse(error);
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
  if (beast::iequals(request[bhttp::field::expect], "100-continue")) {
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

void HttpConnection::ReadBody() {
  stream_.expires_after(context_.options.body_deadline);
  bhttp::async_read(stream_, buffer_, *parser_,
                    [self = shared_from_this()](beast::error_code error, size_t) {
                      self->OnBody(error);
                    });
}

void HttpConnection::OnBody(beast::error_code error) {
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
  // The client left, or let a deadline pass: nothing to answer.
  stream_.close();
}

void HttpConnection::Serve() {
  stream_.expires_never();
  HttpRequest request = ToRequest(parser_->get());
  if (!context_.gate.TryEnter()) {
    return Reply(HttpResponse{503, kLatin1Html, kTooManyRequests, {}}, !keep_alive_);
  }
  net::post(context_.workers, [self = shared_from_this(), request = std::move(request)] {
    HttpResponse reply;
    try {
      reply = self->context_.handler(request);
    } catch (...) {
      // The handlers answer their own failures; this only keeps a fault from taking the worker.
      reply = HttpResponse{500, kLatin1Html, "Internal server error", {}};
    }
    self->context_.gate.Leave();
    net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
      self->Reply(std::move(reply), !self->keep_alive_);
    });
  });
}

void HttpConnection::Reply(HttpResponse reply, bool close) {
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
  stream_.async_read_some(buffer_.prepare(kReadRoom),
                          [self = shared_from_this(), drained](beast::error_code error, size_t bytes) {
                            if (error || drained + bytes >= kLingerBytes) return self->stream_.close();
                            self->Drain(drained + bytes);
                          });
}

}  // namespace tarv::http
