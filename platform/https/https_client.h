#pragma once

#include <string>

#include "platform/https/post_outcome.h"

namespace tarv::https {

// Posts text bodies to HTTPS addresses. The service and the configurator talk to the platform
// through this interface; tests may stand in for it. One object serves one caller: its posts are
// sequential.
class HttpsClient {
 public:
  virtual ~HttpsClient() = default;

  // POSTs `body` (sent byte for byte; callers give UTF-8) to `url`, which must be an https://
  // address. Returns the status and the whole reply body when the server answered, whatever the
  // status, or the kind of transport failure and its message. Never throws for network or TLS
  // trouble.
  virtual PostOutcome Post(const std::string& url, const std::string& body) = 0;
};

}  // namespace tarv::https
