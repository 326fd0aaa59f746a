/*
 * A test client built on one blocking TCP socket and a byte buffer, pending_. Receive appends
 * whatever arrives to pending_. ReadReply cuts one whole reply off the front of the buffer and
 * leaves any later bytes for the next call. ClosedWithin and ReadAll drain the same buffer, so
 * bytes read by one call stay visible to the others. RawRequest and Nested only build request and
 * body text.
 */
#include "tests/platform/http/raw_http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace tarv::http::testing {
namespace {

// The value of `name` (given in lower case, followed by ":") in `head`, or "".
std::string HeaderValue(const std::string& head, const std::string& name) {
  // The whole head is lowercased so the match ignores case. tolower keeps the length, so positions
  // found in `lowered` are valid in `head`.
  std::string lowered;
  for (char c : head)
    lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // Requiring a preceding CRLF means only a header name at the start of a line matches, never the
  // status line. For "content-length" the value starts 14 + 3 characters past `at`, skipping the
  // CRLF and the colon.
  const size_t at = lowered.find("\r\n" + name + ":");
  if (at == std::string::npos) return {};
  size_t start = at + name.size() + 3;
  while (start < head.size() && head[start] == ' ') ++start;
  // The head keeps the CRLF that ends its last header line, so every value found here has a CRLF
  // after it to stop at.
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& source) {
  // On any failure fd_ stays -1, so connected() reports false and Send and Receive return false.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  // Binding to the source address before connecting sets the local address the server sees. The
  // zeroed port lets the system pick one.
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

// The moved-from object gets -1, so its destructor does not close the descriptor now owned here.
// Tests rely on this when a vector of connections grows.
RawConnection::RawConnection(RawConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}

bool RawConnection::Send(const std::string& bytes) {
  if (fd_ < 0) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE. The
    // loop covers partial sends.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RawConnection::Receive(std::chrono::steady_clock::time_point deadline) {
  // The time left is truncated to whole milliseconds, so less than 1 ms left counts as expired.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (fd_ < 0 || left.count() <= 0) return false;
  pollfd wait{fd_, POLLIN, 0};
  // A poll timeout or error returns false, and so does recv returning 0 at end of stream.
  if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
  char buffer[16384];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  pending_.append(buffer, static_cast<size_t>(n));
  return true;
}

std::optional<RawReply> RawConnection::ReadReply(std::chrono::milliseconds limit, bool head) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  size_t end;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!Receive(deadline)) return std::nullopt;
  }
  RawReply reply;
  // The head ends with the last header line's CRLF, without the blank line.
  reply.head = pending_.substr(0, end + 2);
  // Characters 9 to 11 of "HTTP/1.1 200 OK" are the code, here "200".
  reply.status = std::atoi(reply.head.substr(9, 3).c_str());
  const size_t length =
      head ? 0 : std::strtoul(HeaderValue(reply.head, "content-length").c_str(), nullptr, 10);
  const size_t body_start = end + 4;
  while (pending_.size() < body_start + length) {
    if (!Receive(deadline)) return std::nullopt;
  }
  reply.body = pending_.substr(body_start, length);
  // Only this reply is consumed; pipelined bytes after it remain for the next call.
  pending_.erase(0, body_start + length);
  return reply;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Negative time left is clamped to 0, because poll treats a negative timeout as "wait
    // forever".
    if (poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // recv returning 0 is an orderly close; an error such as a reset also counts as closed.
    if (n <= 0) return true;
    // Data arriving before the close is kept in pending_ rather than dropped.
    pending_.append(buffer, static_cast<size_t>(n));
  }
  return false;
}

std::string RawConnection::ReadAll(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Receive(deadline)) {
  }
  // Returns and empties the whole buffer, including bytes left by earlier calls.
  return std::exchange(pending_, {});
}

std::string RawRequest(const std::string& method, const std::string& target,
                       const std::string& body, const std::string& extra_headers) {
  // Content-Type and Content-Length are added only for a non-empty body. Each line of
  // `extra_headers` must end with its own CRLF.
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers +
         (body.empty() ? ""
                       : "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n") +
         "\r\n" + body;
}

std::string Nested(const std::string& open, const std::string& close, size_t levels) {
  std::string text;
  text.reserve(levels * (open.size() + close.size()));
  for (size_t i = 0; i < levels; ++i) text += open;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

}  // namespace tarv::http::testing
