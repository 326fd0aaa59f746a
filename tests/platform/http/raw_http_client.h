// A bare HTTP client over one TCP connection to 127.0.0.x, for the tests that need what a library
// client hides: the exact bytes sent, headers sent slowly, the source address, and whether the
// server closed the connection.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tarv::http::testing {

// One reply as read from the wire.
struct RawReply {
  int status = 0;
  std::string head;  // the status line and headers, up to the blank line
  std::string body;  // as many bytes as Content-Length says
};

class RawConnection {
 public:
  // Connects to 127.0.0.1:`port` from the loopback address `source` (any of 127.0.0.0/8).
  explicit RawConnection(int port, const std::string& source = "127.0.0.1");
  ~RawConnection();
  RawConnection(RawConnection&& other) noexcept;
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }

  // Sends `bytes`; false when the connection no longer takes them.
  bool Send(const std::string& bytes);

  // The next reply, waiting at most `limit`; nothing when none came whole in time or the server
  // closed first. A reply to HEAD has no body, whatever its length says: pass `head`.
  std::optional<RawReply> ReadReply(std::chrono::milliseconds limit, bool head = false);

  // True when the server closes the connection within `limit` (whatever it sends before).
  bool ClosedWithin(std::chrono::milliseconds limit);

  // Everything the server sends until it closes or `limit` passes.
  std::string ReadAll(std::chrono::milliseconds limit);

 private:
  // Appends what arrives until `deadline` to pending_; false on end of stream or timeout.
  bool Receive(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string pending_;
};

// A request line and headers ending the head, for `method` on `target` with `body`.
std::string RawRequest(const std::string& method, const std::string& target,
                       const std::string& body = "", const std::string& extra_headers = "");

// `levels` times `open`, then as many times `close`: a body nested `levels` deep.
std::string Nested(const std::string& open, const std::string& close, size_t levels);

}  // namespace tarv::http::testing
