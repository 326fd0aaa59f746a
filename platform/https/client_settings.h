#pragma once

#include <chrono>
#include <string>

namespace tarv::https {

// The HTTP version a client speaks.
enum class HttpVersion { k1_0, k1_1 };

// The fixed request settings of a platform client. The defaults are what the platform expects; tests
// lower the inactivity limit and point `extra_ca_file` at their own test authority.
struct ClientSettings {
  std::string content_type = "application/json";
  std::string accept = "application/json";
  std::string user_agent = "SecureBlackbox";
  std::string connection = "keep-Alive";  // empty: no Connection header
  HttpVersion http_version = HttpVersion::k1_1;

  // A connection attempt, and a transfer that moves no byte, may last this long before the post fails
  // with TransportError::kTimeout.
  std::chrono::seconds inactivity_limit{60};

  // No post lasts longer than this, however steadily the server trickles its reply; then it fails
  // with TransportError::kTimeout.
  std::chrono::seconds total_limit{120};

  // The system's trusted roots (PEM bundle). A missing file means no system roots.
  std::string system_ca_bundle = "/etc/ssl/certs/ca-certificates.crt";

  // A PEM file of roots trusted besides the system's; empty for none.
  std::string extra_ca_file;

  // The defaults, with `extra_ca_file` taken from the environment variable TARV_CA_FILE when it is set.
  static ClientSettings FromEnvironment();
};

}  // namespace tarv::https
