#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "platform/https/client_settings.h"
#include "platform/https/https_client.h"

namespace tarv::https {

// The real HttpsClient, over libcurl: HTTP/1.1 with keep-alive (consecutive posts of one object
// reuse the connection while the server keeps it open; one that the server has closed meanwhile is
// let go before the next post) or HTTP/1.0 with a connection per post, as the settings say; TLS 1.2
// or later, the server's certificate chain and host name verified against the system's roots plus
// `ClientSettings::extra_ca_file`. No proxy, no redirects, no TLS session resumption, no "Expect:
// 100-continue". A post ends when its line stays silent or too slow for too long, counting the
// bytes that crossed the line, when its reply grows past `ClientSettings::reply_limit` (see
// ClientSettings), and within about a second of a stop request on the client's token.
//
// Not thread-safe: one object per thread. Creating objects from several threads at once is safe.
class CurlHttpsClient : public HttpsClient {
 public:
  // A stop requested on `stop` ends the post in progress (TransportError::kInterrupted) and every
  // later one before it starts.
  explicit CurlHttpsClient(ClientSettings settings = ClientSettings::FromEnvironment(),
                           std::stop_token stop = {});
  ~CurlHttpsClient() override;

  CurlHttpsClient(const CurlHttpsClient&) = delete;
  CurlHttpsClient& operator=(const CurlHttpsClient&) = delete;

  PostOutcome Post(const std::string& url, const std::string& body) override;

 private:
  class Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace tarv::https
