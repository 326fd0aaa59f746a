// Where each request goes: paths of the server context to the REST dispatcher, files of the
// program's folder to the file server, everything else to the index page.
#pragma once

#include "platform/http/http_message.h"
#include "platform/http/rest_dispatcher.h"
#include "restserver/static_files.h"

namespace tarv::rest {

class WebModule {
 public:
  // Both must outlive the module.
  WebModule(const http::RestDispatcher& dispatcher, StaticFiles& files);

  // Thread safe.
  http::HttpResponse Handle(const http::HttpRequest& request);

 private:
  const http::RestDispatcher& dispatcher_;
  StaticFiles& files_;
};

}  // namespace tarv::rest
