// The REST server's host: at program start it reads the port from "puerto.txt", writes the start
// log beside the program and starts the HTTP server, which then serves the REST methods, the
// program folder's web files and the index page until Stop.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/http_server.h"
#include "platform/http/monotonic_clock.h"
#include "platform/http/rest_dispatcher.h"
#include "platform/http/server_method.h"
#include "platform/http/session_store.h"
#include "restserver/call/wall_clock.h"
#include "restserver/static_files.h"
#include "restserver/web_module.h"

namespace tarv::rest {

class RestHost {
 public:
  struct Options {
    std::filesystem::path program_folder;  // puerto.txt, logs and web files live here
    std::filesystem::path program_file;    // the running program (its date dates the JS client)
    std::string bind_address = "0.0.0.0";  // every local address
    // How long a stopping server lets the calls it serves finish and send their replies, and how
    // long after that it waits for the calls it then refuses to leave (http::HttpServer::Options).
    std::chrono::milliseconds stop_grace{20000};
    std::chrono::milliseconds stop_wind_down{2000};
  };

  enum class StartResult {
    kListening,   // the HTTP server serves
    kNoServer,    // puerto.txt names no port (0 or below) or cannot be used (missing, not a file
                  // that can be read, too large, not an integer, a port above 65535): the program
                  // runs on without an HTTP server
    kEndProgram,  // the port cannot be listened on: end with failure
  };

  // `classes` are the server classes published under "/qorin/tarv/"; `clock` stamps the start log
  // and must outlive the host.
  RestHost(Options options, std::vector<http::ServerClass> classes, const WallClock& clock);
  ~RestHost();  // stops the server

  // Reads the port, writes the start log "Log_Fecha_dd_mm_yy_Hora_hh_nn.txt" and starts listening.
  // Call once.
  StartResult Start();

  // Stops taking requests: the calls in progress go on (HttpServer::BeginStop). Thread safe; may
  // come before Start, which then starts a server that takes no request.
  void BeginStop();

  // Stops the HTTP server: the calls in progress finish and send their replies within the stop
  // grace, counted from BeginStop. False when calls were still at work at its end: they run on
  // unanswered, and the program should end at once (HttpServer::Stop). Idempotent.
  bool Stop();

  bool listening() const { return listening_; }
  // Why Start found puerto.txt unusable, as one log row; empty when it did not.
  const std::string& start_problem() const { return start_problem_; }
  int port() const;  // the port listened on, 0 when not listening

 private:
  Options options_;
  const WallClock& clock_;
  http::SteadyClock session_clock_;
  http::SessionStore sessions_;
  http::RestDispatcher dispatcher_;
  StaticFiles files_;
  WebModule web_module_;
  std::mutex server_mutex_;  // server_ and stopping_, which BeginStop reaches from another thread
  std::unique_ptr<http::HttpServer> server_;
  bool stopping_ = false;
  bool listening_ = false;
  std::string start_problem_;
};

}  // namespace tarv::rest
