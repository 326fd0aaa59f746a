/*
 * Builds the service's database, status file, HTTPS transport, platform client and tick for one
 * Run, then starts the added parts in order. It reports readiness to systemd and drives ticks on a
 * steady clock until a stop is requested. It then reports stopping, stops the started parts in
 * reverse order and disconnects the database.
 */
#include "service/service_host.h"

#include <systemd/sd-daemon.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "service/send_cycles.h"
#include "service/service_tick.h"
#include "service/status_file.h"
#include "service/tick_clock.h"
#include "service/tick_loop.h"

namespace tarv::service {

// The whole value must parse as a positive integer; anything else falls back to the normal
// interval with a warning on stderr. For example, "250" gives 250 ms, while "250ms" stops parsing
// at 'm' and falls back.
std::chrono::milliseconds ServiceHost::TickIntervalFromEnvironment() {
  const char* text = std::getenv("TARV_TICK_INTERVAL_MS");
  if (text == nullptr) return TickLoop::kServiceInterval;
  const std::string_view value(text);
  long long milliseconds = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), milliseconds);
  if (error != std::errc() || end != value.data() + value.size() || milliseconds <= 0) {
    std::cerr
        << "TARV_TICK_INTERVAL_MS no es un número de milisegundos válido; se usa el intervalo normal.\n";
    return TickLoop::kServiceInterval;
  }
  return std::chrono::milliseconds(milliseconds);
}

ServiceHost::ServiceHost(std::filesystem::path program_folder,
                         std::chrono::milliseconds tick_interval)
    : program_folder_(std::move(program_folder)), tick_interval_(tick_interval) {}

void ServiceHost::Add(ProcessPart& part) { parts_.push_back(&part); }

int ServiceHost::Run(std::stop_token stop) {
  ini::LocalFileSystem files;
  ServiceDatabase database(files, program_folder_.string());
  StatusFile status(files, program_folder_.string());
  // A stop request ends the post in progress: the program ends at once, and the interrupted
  // element's events stay queued for the next run.
  https::CurlHttpsClient transport(https::ClientSettings::FromEnvironment(), stop);
  PlatformClient platform(transport, database, &database);
  ServiceTick tick(database, status, platform, SendCyclesInOrder(database, platform));

  // Only parts whose Start succeeded are recorded, so a failure stops just those, last started
  // first; the part that failed to start is not stopped.
  std::vector<ProcessPart*> started;
  const auto stop_started = [&started] {
    for (auto part = started.rbegin(); part != started.rend(); ++part) (*part)->Stop();
  };
  for (ProcessPart* part : parts_) {
    if (!part->Start()) {
      stop_started();
      return 1;
    }
    started.push_back(part);
    // Start notes are only queued here; they reach the log at the first tick that connects to the
    // database.
    if (std::optional<std::string> note = part->StartNote()) tick.LogOnce(std::move(*note));
  }

  SteadyTickClock clock;
  TickLoop loop(clock, tick_interval_, [&tick](std::stop_token tick_stop) {
    // Catching inside the callback keeps one failing tick from ending the loop and the service.
    try {
      tick.Run(tick_stop);
    } catch (const std::exception& e) {
      // As an unhandled error of a timer event: reported, and the next tick runs as usual.
      std::cerr << "Error en el ciclo del servicio: " << e.what() << std::endl;
    }
  });
  // Readiness is reported only after every part has started, which a Type=notify unit waits for.
  sd_notify(0, "READY=1");
  loop.Run(stop);
  sd_notify(0, "STOPPING=1");
  // Parts are stopped before the database disconnects.
  stop_started();
  database.Desconectar();
  return 0;
}

}  // namespace tarv::service
