// The REST server as a part of the service program: started with the process, before the service
// reports itself ready, and stopped after the last tick.
#pragma once

#include "restserver/rest_server.h"
#include "service/process_part.h"

namespace tarv::rest {

class RestServerPart : public service::ProcessPart {
 public:
  explicit RestServerPart(RestHost::Options options) : server_(std::move(options)) {}

  // Reads puerto.txt and starts listening. False (the program ends with failure) when the port
  // cannot be listened on; true when listening, and also when puerto.txt names no port or cannot be
  // used (the service then runs on without an HTTP server).
  bool Start() override { return server_.Start() != RestHost::StartResult::kEndProgram; }

  // Why puerto.txt could not be used, for the log rows.
  std::optional<std::string> StartNote() const override {
    if (server_.start_problem().empty()) return std::nullopt;
    return server_.start_problem();
  }

  void Stop() override { calls_left_at_work_ = !server_.Stop(); }

  // True when Stop left calls at work past the stop grace: the program must then end at once,
  // without destroying what they use (std::_Exit), so that their transactions end unfinished and
  // no order is written without its reply.
  bool calls_left_at_work() const { return calls_left_at_work_; }

  // Stops taking calls at once (RestHost::BeginStop), from any thread: the calls in progress go on,
  // and Stop lets them send their replies.
  void BeginStop() { server_.BeginStop(); }

 private:
  RestServer server_;
  bool calls_left_at_work_ = false;
};

}  // namespace tarv::rest
