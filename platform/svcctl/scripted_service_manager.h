// A service manager that plays a script, for tests of the code that stops and starts services.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/svcctl/service_manager.h"

namespace tarv::svcctl {

// Knows at most one service, whose answers the test writes down beforehand. The timing of a wait is
// scripted through the wait hints of the statuses; pair it with ManualWaitClock.
class ScriptedServiceManager : public ServiceManager {
 public:
  struct Script {
    // The answers of successive status queries, whether asked before or after a request; the last
    // one repeats. Nothing stands for a query that fails. An empty list fails every query.
    std::vector<std::optional<ServiceStatus>> statuses;
    // Whether stop and start requests are accepted, and the checkpoint an accepted one starts from.
    bool accepts_requests = true;
    std::uint32_t request_checkpoint = 0;
    // The program the service runs; empty: the manager cannot tell.
    std::string program = {};
  };

  // A manager that knows no service.
  ScriptedServiceManager() = default;
  // A manager that knows `service` only, which answers as `script` says.
  ScriptedServiceManager(std::string service, Script script);

  bool Exists(const std::string& service) override;
  std::optional<std::uint32_t> RequestStop(const std::string& service) override;
  std::optional<std::uint32_t> RequestStart(const std::string& service) override;
  std::optional<ServiceStatus> Query(const std::string& service) override;
  std::optional<std::string> InstalledProgram(const std::string& service) override;

  // How often the known service was asked for each thing.
  int stop_requests() const { return stop_requests_; }
  int start_requests() const { return start_requests_; }
  int queries() const { return static_cast<int>(next_status_); }

 private:
  std::optional<std::uint32_t> Request(const std::string& service, int& count);

  std::optional<std::string> service_;
  Script script_;
  std::size_t next_status_ = 0;
  int stop_requests_ = 0;
  int start_requests_ = 0;
};

}  // namespace tarv::svcctl
