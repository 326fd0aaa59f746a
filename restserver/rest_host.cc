#include "restserver/rest_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "common/port_file.h"
#include "restserver/js_client.h"
#include "restserver/log_stamps.h"
#include "restserver/text_lines.h"

namespace tarv::rest {
namespace {

using port_file::PortFileResult;
using port_file::ReadPortFile;

constexpr const char* kServerContext = "qorin";
constexpr const char* kRestContext = "tarv";
constexpr auto kSessionTimeout = std::chrono::milliseconds(1200000);
// Sessions carry no state of their own; only those sent back are kept, and this bounds them.
constexpr size_t kMaxSessions = 100000;
constexpr int kHighestPort = 65535;
// The start log names the program's folder and port: for the service's user and group alone,
// whatever the umask the program was started with.
constexpr mode_t kStartLogMode = 0640;

// Makes the start log at `path` with kStartLogMode before its lines are saved into it.
void CreateStartLog(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kStartLogMode);
  if (fd < 0) return;  // saving the lines reports nothing either
  ::fchmod(fd, kStartLogMode);
  ::close(fd);
}

// The log row that says why puerto.txt gave no port: the start log's `lines` of the reading (but
// "Procesando puerto"), each without its trailing blanks, on one line.
std::string ProblemRow(const std::vector<std::string>& lines) {
  std::string row = "Servidor REST no iniciado:";
  for (std::string line : lines) {
    if (line == "Procesando puerto") continue;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    row += " " + line;
  }
  return row;
}

}  // namespace

RestHost::RestHost(Options options, std::vector<http::ServerClass> classes, const WallClock& clock)
    : options_(std::move(options)),
      clock_(clock),
      sessions_(session_clock_, kSessionTimeout, kMaxSessions),
      dispatcher_(kServerContext, kRestContext, classes, sessions_),
      files_(
          options_.program_folder, options_.program_file,
          GenerateJsClient(classes, std::string("/") + kServerContext + "/" + kRestContext + "/")),
      web_module_(dispatcher_, files_) {}

RestHost::~RestHost() { Stop(); }

RestHost::StartResult RestHost::Start() {
  const std::string folder = options_.program_folder.string();
  const std::string stamp = StartLogStamp(clock_.Now());
  const std::string log_file = folder + "/Log_" + stamp + ".txt";

  std::vector<std::string> log = {"Fecha y hora de proceso: " + stamp};
  PortFileResult port_file = ReadPortFile(folder);
  log.insert(log.end(), port_file.log_lines.begin(), port_file.log_lines.end());
  CreateStartLog(log_file);
  SaveLines(log_file, log);
  // Whatever makes puerto.txt unusable, the service's ticks go on without an HTTP server, rather
  // than the program ending and systemd starting it again and again without a tick; the start log
  // says why, and so does one log row.
  if (port_file.outcome != PortFileResult::Outcome::kPort) {
    start_problem_ = ProblemRow(port_file.log_lines);
    return StartResult::kNoServer;
  }
  // A port of 0 or below asks for no HTTP server; the service's ticks go on without one.
  if (port_file.port <= 0) return StartResult::kNoServer;
  if (port_file.port > kHighestPort) {
    const std::vector<std::string> lines = {
        "Error al iniciar el servidor.",
        "El puerto " + std::to_string(port_file.port) + " no es válido: debe estar entre 1 y " +
            std::to_string(kHighestPort) + ". El servicio sigue sin servidor HTTP."};
    log.insert(log.end(), lines.begin(), lines.end());
    SaveLines(log_file, log);
    start_problem_ = ProblemRow(lines);
    return StartResult::kNoServer;
  }

  http::HttpServer::Options server_options;
  server_options.bind_address = options_.bind_address;
  server_options.port = port_file.port;
  server_options.stop_grace = options_.stop_grace;
  server_options.stop_wind_down = options_.stop_wind_down;
  server_options.writes = [this](std::string_view verb, std::string_view path) {
    return dispatcher_.Writes(verb, path);
  };
  std::lock_guard<std::mutex> lock(server_mutex_);
  server_ = std::make_unique<http::HttpServer>(
      server_options,
      [this](const http::HttpRequest& request) { return web_module_.Handle(request); });
  if (const Status listening = server_->Listen(); !listening.ok()) {
    server_.reset();
    log.push_back("Error al iniciar el servidor.");
    log.push_back("No es posible escuchar en el puerto " + std::to_string(port_file.port) + ": " +
                  listening.message());
    SaveLines(log_file, log);
    return StartResult::kEndProgram;
  }
  listening_ = true;
  // A stop asked for while the server started takes effect now.
  if (stopping_) server_->BeginStop();
  log.push_back("El servidor se conectó correctamente.");
  SaveLines(log_file, log);
  return StartResult::kListening;
}

void RestHost::BeginStop() {
  std::lock_guard<std::mutex> lock(server_mutex_);
  stopping_ = true;
  if (server_) server_->BeginStop();
}

bool RestHost::Stop() {
  std::lock_guard<std::mutex> lock(server_mutex_);
  listening_ = false;
  return server_ == nullptr || server_->Stop();
}

int RestHost::port() const { return listening_ ? server_->port() : 0; }

}  // namespace tarv::rest
