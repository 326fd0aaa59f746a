#include "restserver/rest_server.h"

#include "restserver/metodo.h"

namespace tarv::rest {
namespace {

// An attachment for every call the HTTP server may have in hand at once: those at work, and the
// writing calls that wait for another's turn without a place, each with its transaction open.
// Fewer, and the waiting writers would hold every attachment and keep the queries out.
AttachmentPool::Options CallAttachments() {
  const http::HttpServer::Options server;
  AttachmentPool::Options pool;
  pool.max_attachments = server.max_concurrent_requests + server.max_writers;
  return pool;
}

}  // namespace

RestServer::RestServer(RestHost::Options options) : RestServer(std::move(options), system_clock_) {}

RestServer::RestServer(RestHost::Options options, const WallClock& clock)
    : trace_folder_(options.program_folder),
      trace_writer_(options.program_folder, trace_slots_, &trace_folder_),
      company_attachments_(CallAttachments()),
      users_attachments_(CallAttachments()),
      environment_{options.program_folder, trace_slots_,       clock,
                   company_attachments_,   users_attachments_, &trace_writer_,
                   &refused_call_rows_},
      host_(options, {MetodoClass(environment_)}, clock) {}

}  // namespace tarv::rest
