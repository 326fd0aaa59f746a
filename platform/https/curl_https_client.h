#pragma once

#include <memory>
#include <string>

#include "platform/https/client_settings.h"
#include "platform/https/https_client.h"

namespace tarv::https {

// The real HttpsClient, over libcurl: HTTP/1.1 with keep-alive (consecutive posts of one object reuse
// the connection while the server keeps it open) or HTTP/1.0 as the settings say, TLS 1.2 or later, the server's certificate chain and
// host name verified against the system's roots plus `ClientSettings::extra_ca_file`. No proxy, no
// redirects, no TLS session resumption, no "Expect: 100-continue".
//
// Not thread-safe: one object per thread. Creating objects from several threads at once is safe.
class CurlHttpsClient : public HttpsClient {
 public:
  explicit CurlHttpsClient(ClientSettings settings = ClientSettings::FromEnvironment());
  ~CurlHttpsClient() override;

  CurlHttpsClient(const CurlHttpsClient&) = delete;
  CurlHttpsClient& operator=(const CurlHttpsClient&) = delete;

  PostOutcome Post(const std::string& url, const std::string& body) override;

 private:
  class Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace tarv::https
