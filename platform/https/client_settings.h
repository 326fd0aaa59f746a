#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tarv::https {

// The HTTP version a client speaks.
enum class HttpVersion { k1_0, k1_1 };

// The fixed request settings of a platform client. The defaults are what the platform expects;
// tests lower the inactivity limit and point `extra_ca_file` at their own test authority.
struct ClientSettings {
  std::string content_type = "application/json";
  std::string accept = "application/json";
  std::string user_agent = "SecureBlackbox";
  std::string connection = "keep-Alive";  // empty: no Connection header
  HttpVersion http_version = HttpVersion::k1_1;

  // A connection attempt, and a transfer that moves no byte, may last this long before the post
  // fails with TransportError::kTimeout.
  std::chrono::seconds inactivity_limit{60};

  // While the request is going out, and while the reply is coming in, each of those phases must
  // move `minimum_bytes_per_second` on average over its last `rate_window` once it has lasted that
  // long, or the post fails with TransportError::kTimeout: a server that trickles a byte every few
  // seconds must not hold the caller, while a slow but steady line (a kilobyte a second and up) may
  // carry a large document for as long as it takes. The bytes counted are those that crossed the
  // line: acknowledged by the server, or received from it.
  std::chrono::seconds rate_window{60};
  std::size_t minimum_bytes_per_second = 1024;

  // A reply body longer than this ends the post with TransportError::kReplyTooLarge; the platform's
  // replies are short texts.
  std::size_t reply_limit = std::size_t{1} << 20;

  // The system's trusted roots (PEM bundle). A missing file means no system roots.
  std::string system_ca_bundle = "/etc/ssl/certs/ca-certificates.crt";

  // A PEM file of roots trusted besides the system's; empty for none.
  std::string extra_ca_file;

  // The defaults, with `extra_ca_file` taken from the environment variable TARV_CA_FILE when it is
  // set.
  static ClientSettings FromEnvironment();
};

}  // namespace tarv::https
