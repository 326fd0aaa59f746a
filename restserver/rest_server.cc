#include "restserver/rest_server.h"

#include "restserver/metodo.h"

namespace tarv::rest {

RestServer::RestServer(RestHost::Options options) : RestServer(std::move(options), system_clock_) {}

RestServer::RestServer(RestHost::Options options, const WallClock& clock)
    : trace_folder_(options.program_folder),
      trace_writer_(options.program_folder, trace_slots_, &trace_folder_),
      environment_{options.program_folder, trace_slots_, clock, company_attachments_, users_attachments_,
                   &trace_writer_, &refused_call_rows_},
      host_(options, {MetodoClass(environment_)}, clock) {}

}  // namespace tarv::rest
