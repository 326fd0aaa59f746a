#include "platform/http/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/http/percent_decoding.h"

namespace tarv::http {
namespace {

// The request with `body`; the fields are those of the query string and then, for a form-encoded
// body, those of the body.
HttpRequest ToRequest(const httplib::Request& in, std::string body) {
  HttpRequest out;
  out.method = in.method;
  // The raw target keeps encoded separators ("%2F") apart from real ones.
  size_t query = in.target.find('?');
  out.path = in.target.substr(0, query);
  if (query != std::string::npos) out.fields = DecodeFormFields(in.target.substr(query + 1));
  out.content_type = in.get_header_value("Content-Type");
  if (out.content_type.starts_with("application/x-www-form-urlencoded")) {
    for (auto& field : DecodeFormFields(body)) out.fields.push_back(std::move(field));
  }
  out.pragma = in.get_header_value("Pragma");
  out.body = std::move(body);
  return out;
}

void FromResponse(const HttpResponse& in, httplib::Response* out) {
  out->status = in.status;
  for (const auto& [name, value] : in.headers) out->set_header(name, value);
  out->set_content(in.body, in.content_type.c_str());
}

}  // namespace

HttpServer::HttpServer(Options options, Handler handler)
    : options_(std::move(options)),
      handler_(std::move(handler)),
      gate_(options_.max_concurrent_requests),
      server_(std::make_unique<httplib::Server>()) {
  size_t threads = options_.worker_threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(options_.max_body_bytes);
  // A reply goes out in more than one write; with Nagle's algorithm on, the last one waits for the
  // caller's delayed acknowledgement, some 40 ms per request.
  server_->set_tcp_nodelay(true);
  // The library's default would set SO_REUSEPORT, which lets a second server bind the same port
  // and silently share its requests; a port in use must fail to bind instead.
  server_->set_socket_options([this](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_socket_ = socket;
  });
  auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    HttpResponse reply;
    Serve(ToRequest(request, std::string()), &reply);
    FromResponse(reply, &response);
  };
  // Bodies are read here rather than by the library, which bounds only bodies that state their
  // length: a chunked body beyond the bound is cut off as soon as it passes it.
  auto serve_with_body = [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& read) {
    std::string body;
    bool too_large = false;
    bool complete = read([&](const char* data, size_t length) {
      too_large = length > options_.max_body_bytes - body.size();
      if (!too_large) body.append(data, length);
      return !too_large;
    });
    if (too_large || response.status == 413) {
      response.status = 413;
      return;
    }
    if (!complete) {
      response.status = 400;
      return;
    }
    HttpResponse reply;
    Serve(ToRequest(request, std::move(body)), &reply);
    FromResponse(reply, &response);
  };
  // A request with neither Content-Length nor Transfer-Encoding has no body; the library would
  // refuse a POST of that kind, so such requests are served before it looks for a body.
  server_->set_pre_routing_handler([serve](const httplib::Request& request,
                                           httplib::Response& response) {
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    serve(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  server_->Get(".*", serve);
  server_->Options(".*", serve);
  server_->Post(".*", serve_with_body);
  server_->Put(".*", serve_with_body);
  server_->Delete(".*", serve_with_body);
  server_->Patch(".*", serve_with_body);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Listen(std::string* reason) {
  errno = 0;
  bool bound = true;
  if (options_.port == 0) {
    options_.port = server_->bind_to_any_port(options_.bind_address);
    bound = options_.port > 0;
  } else {
    bound = server_->bind_to_port(options_.bind_address, options_.port);
  }
  if (!bound) {
    int error = errno;
    *reason = error != 0 ? std::error_code(error, std::generic_category()).message()
                         : std::string("the address cannot be bound");
    return false;
  }
  // The library listens with a backlog of 5, too short for a burst of callers; listening again on
  // the bound socket raises it.
  if (listening_socket_ >= 0) ::listen(listening_socket_, SOMAXCONN);
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    listener_done_ = true;
  });
  return true;
}

void HttpServer::Stop() {
  if (!listener_.joinable()) return;
  // A stop that comes before the listener thread has begun to accept is lost; repeat it until the
  // thread is done.
  while (!listener_done_) {
    server_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  listener_.join();
}

void HttpServer::Serve(const HttpRequest& request, HttpResponse* response) {
  RequestGate::Pass pass(gate_);
  if (!pass.admitted()) {
    response->status = 503;
    response->content_type = kLatin1Html;
    response->body = kTooManyRequests;
    return;
  }
  try {
    *response = handler_(request);
  } catch (const std::exception&) {
    // The handlers answer their own failures; this only keeps a fault from taking the thread.
    *response = HttpResponse{500, kLatin1Html, "Internal server error", {}};
  }
}

}  // namespace tarv::http
