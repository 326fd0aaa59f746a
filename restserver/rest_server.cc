#include "restserver/rest_server.h"

#include "restserver/metodo.h"

namespace tarv::rest {

RestServer::RestServer(RestHost::Options options) : RestServer(std::move(options), system_clock_) {}

RestServer::RestServer(RestHost::Options options, const WallClock& clock)
    : environment_{options.program_folder, trace_slots_, clock},
      host_(options, {MetodoClass(environment_)}, clock) {}

}  // namespace tarv::rest
