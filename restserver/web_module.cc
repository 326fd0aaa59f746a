/*
 * Routes each request: paths the dispatcher owns first, then GET or HEAD requests for servable
 * files, and anything else, any method, gets the index page with status 200.
 */
#include "restserver/web_module.h"

#include "restserver/index_page.h"

namespace tarv::rest {

WebModule::WebModule(const http::RestDispatcher& dispatcher, StaticFiles& files)
    : dispatcher_(dispatcher), files_(files) {}

http::HttpResponse WebModule::Handle(const http::HttpRequest& request) {
  if (dispatcher_.Owns(request.path)) return dispatcher_.Dispatch(request);
  if (request.method == "GET" || request.method == "HEAD") {
    if (std::optional<http::HttpResponse> file = files_.Serve(request.path)) return *file;
  }
  return http::HttpResponse{200, "text/html; charset=UTF-8", IndexPageText(), {}};
}

}  // namespace tarv::rest
